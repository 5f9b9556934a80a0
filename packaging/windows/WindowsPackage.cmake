# Windows: the Qt and MinGW libraries and Qt plugins the programs load go
# beside them, and CPack makes the installer and the portable ZIP:
#   cpack -G NSIS  ->  orvexa-interface-<version>-win64-setup.exe
#   cpack -G ZIP   ->  orvexa-interface-<version>-win64.zip
# The vendor's FTD2XX.DLL is never shipped: it comes with the vendor's driver
# package, and the program loads it when it is there.

# The plugins the programs load: the platform (the windows themselves), the
# style, and JPEG for the dial faces.
set(qt_plugins
  platforms/qwindows.dll
  styles/qwindowsvistastyle.dll
  imageformats/qjpeg.dll)
set(qt_plugin_folder ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS})
foreach(plugin IN LISTS qt_plugins)
  get_filename_component(plugin_folder ${plugin} DIRECTORY)
  install(FILES ${qt_plugin_folder}/${plugin} DESTINATION ${plugin_folder} COMPONENT program)
endforeach()
list(TRANSFORM qt_plugins PREPEND ${qt_plugin_folder}/ OUTPUT_VARIABLE plugin_files)

# The libraries the programs and plugins import, found where Qt, the plotting
# library and the MinGW runtime lie; what is found nowhere there is Windows'
# own.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
                OUTPUT_VARIABLE libwinpthread OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(runtime_folder ${libstdcxx} DIRECTORY)
get_filename_component(pthread_folder ${libwinpthread} DIRECTORY)
set(library_folders ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} ${runtime_folder} ${pthread_folder})
find_program(ORVEXA_MINGW_OBJDUMP NAMES x86_64-w64-mingw32-objdump objdump REQUIRED)

install(CODE "
  set(executables
    \"$<TARGET_FILE:orvexa-interface>\"
    \"$<TARGET_FILE:orvexa-interface-demo>\"
    \"$<TARGET_FILE:orvexa-cli>\")
  set(library_folders \"${library_folders}\")
  set(plugin_files \"${plugin_files}\")
  set(objdump \"${ORVEXA_MINGW_OBJDUMP}\")
  include(\"${CMAKE_CURRENT_SOURCE_DIR}/windows/InstallRuntime.cmake\")
" COMPONENT program)

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt COMPONENT program)

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Orvexa")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Set up and watch the encoder chip behind the Orvexa USB interface box")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
set(CPACK_COMPONENTS_ALL program)
set(CPACK_STRIP_FILES ON)
# The installer's own name ends in "-setup" (CPackOptions.cmake).
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/windows/CPackOptions.cmake.in
               ${CMAKE_CURRENT_BINARY_DIR}/CPackOptions.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/CPackOptions.cmake)

set(CPACK_PACKAGE_INSTALL_DIRECTORY "Orvexa interface")
# The Start-menu folder takes this name.
set(CPACK_NSIS_PACKAGE_NAME "Orvexa interface")
set(CPACK_NSIS_DISPLAY_NAME "Orvexa interface")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
# A 64-bit installer for 64-bit programs: it runs where they run, also on
# a Windows (or Wine) without 32-bit support, and sees the 64-bit registry.
set(CPACK_NSIS_EXECUTABLE ${CMAKE_CURRENT_SOURCE_DIR}/windows/makensis-amd64.sh)
set(CPACK_NSIS_URL_INFO_ABOUT ${ORVEXA_MAKER_WEB_ADDRESS})
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# Start-menu entries for both programs; they lie in the install folder itself.
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_PACKAGE_EXECUTABLES
    orvexa-interface "Orvexa interface"
    orvexa-interface-demo "Orvexa interface demo")
set(CPACK_NSIS_MUI_FINISHPAGE_RUN orvexa-interface-demo.exe)

include(CPack)
