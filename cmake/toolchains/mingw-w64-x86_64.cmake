# Windows 64-bit with Debian's MinGW-w64 (POSIX threads); the test programs
# run under Wine.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64-shared.cmake)
# Self-contained programs: no MinGW runtime libraries to copy beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
