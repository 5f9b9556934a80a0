# Windows 64-bit with Debian's MinGW-w64 and the Qt for Windows that
# scripts/windows-qt.sh builds once per machine (preset windows-gui). Qt's own
# toolchain file loads the MinGW toolchain it was built with and points the
# search for packages at its prefix, where the plotting library is too.
if(NOT ORVEXA_WINDOWS_QT_PREFIX)
  execute_process(
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/../../scripts/windows-qt.sh --prefix
    OUTPUT_VARIABLE ORVEXA_WINDOWS_QT_PREFIX OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE prefix_found)
  if(NOT prefix_found EQUAL 0)
    message(FATAL_ERROR "scripts/windows-qt.sh --prefix failed: is qt6-base-dev installed?")
  endif()
endif()
if(NOT EXISTS ${ORVEXA_WINDOWS_QT_PREFIX}/orvexa-qt-complete
   OR NOT EXISTS ${ORVEXA_WINDOWS_QT_PREFIX}/orvexa-plot-complete)
  message(FATAL_ERROR "Qt for Windows is not built yet (${ORVEXA_WINDOWS_QT_PREFIX}): "
                      "run scripts/windows-qt.sh once (about 40 minutes on 2 cores)")
endif()
# try_compile projects read the toolchain again: hand them the prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORVEXA_WINDOWS_QT_PREFIX)
include(${ORVEXA_WINDOWS_QT_PREFIX}/lib/cmake/Qt6/qt.toolchain.cmake)
# Programs of this build run under Wine with that Qt's libraries and plugins,
# and on Qt's offscreen platform with the faces the windows were designed
# with (tests/CMakeLists.txt puts them in the build's test-fonts folder).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-with-qt.sh
                                  ${ORVEXA_WINDOWS_QT_PREFIX} ${CMAKE_BINARY_DIR}/test-fonts)
