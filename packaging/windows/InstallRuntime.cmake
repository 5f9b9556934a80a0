# Run at install time (and so by cpack): copies the DLLs that the programs
# and the Qt plugins import, directly or through one another, from the
# folders of Qt, the plotting library and the MinGW runtime into the install
# folder. Windows' own DLLs are found in none of those folders and are left
# alone. Set by the caller: executables, plugin_files, library_folders,
# objdump.
set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM "windows+pe")
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL "objdump")
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND "${objdump}")

# CMake names a PE file's imports in lower case and then finds them only
# where a folder spells them so, which Qt's own (Qt6Core.dll) are not: every
# import is looked up here without regard to case, and each library found
# is searched for its own imports in turn.
foreach(folder IN LISTS library_folders)
  file(GLOB dlls "${folder}/*.dll")
  foreach(dll IN LISTS dlls)
    get_filename_component(name "${dll}" NAME)
    string(TOLOWER "${name}" name)
    if(NOT DEFINED "library_${name}")
      set("library_${name}" "${dll}")
    endif()
  endforeach()
endforeach()

set(shipped)
set(search EXECUTABLES ${executables} LIBRARIES ${plugin_files})
while(search)
  file(GET_RUNTIME_DEPENDENCIES ${search}
    RESOLVED_DEPENDENCIES_VAR found
    UNRESOLVED_DEPENDENCIES_VAR unresolved
    PRE_EXCLUDE_REGEXES "^api-ms-.*" "^ext-ms-.*")
  set(search)
  foreach(import IN LISTS found unresolved)
    get_filename_component(name "${import}" NAME)
    string(TOLOWER "${name}" name)
    set(library "${library_${name}}")
    list(FIND shipped "${library}" at)
    if(library AND at EQUAL -1)
      list(APPEND shipped "${library}")
      list(APPEND search LIBRARIES "${library}")
    endif()
  endforeach()
endwhile()
foreach(library IN LISTS shipped)
  file(INSTALL "${library}" DESTINATION "${CMAKE_INSTALL_PREFIX}")
endforeach()
