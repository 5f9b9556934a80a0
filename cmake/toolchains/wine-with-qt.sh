#!/bin/sh
# Runs a Windows program of the windows-gui build under Wine with the Qt
# for Windows it was built on: its DLLs, the plotting library's and the MinGW
# runtime's found through WINEPATH, its plugins through QT_PLUGIN_PATH. The
# CMake emulator of that build (tests and build steps).
#   wine-with-qt.sh QT_PREFIX PROGRAM.exe [ARGUMENTS...]
qt_prefix=$1
shift
runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
pthread=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")
export WINEPATH="Z:$qt_prefix/bin;Z:$runtime;Z:$pthread${WINEPATH:+;$WINEPATH}"
export QT_PLUGIN_PATH="Z:$qt_prefix/plugins"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=;mshtml=}"
exec wine "$@"
