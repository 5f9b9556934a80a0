# Run at install time (and so by cpack): copies the DLLs that the programs
# and the Qt plugins import, directly or through one another, from the
# folders of Qt, the plotting library and the MinGW runtime into the install
# folder. Windows' own DLLs are found in none of those folders and are left
# alone. Set by the caller: executables, plugin_files, library_folders,
# objdump.
set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM "windows+pe")
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL "objdump")
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND "${objdump}")
file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES ${executables}
  LIBRARIES ${plugin_files}
  DIRECTORIES ${library_folders}
  RESOLVED_DEPENDENCIES_VAR found
  UNRESOLVED_DEPENDENCIES_VAR windows_own
  PRE_EXCLUDE_REGEXES "^api-ms-.*" "^ext-ms-.*")
foreach(library IN LISTS found)
  file(INSTALL ${library} DESTINATION "${CMAKE_INSTALL_PREFIX}")
endforeach()
