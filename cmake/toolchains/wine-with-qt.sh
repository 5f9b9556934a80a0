#!/bin/sh
# Runs a Windows program of the windows-gui build under Wine with the Qt
# for Windows it was built on: its DLLs, the plotting library's and the MinGW
# runtime's found through WINEPATH, its plugins through QT_PLUGIN_PATH. The
# CMake emulator of that build (tests and build steps). On the offscreen
# platform Qt for Windows reads its fonts from one folder, FONT_FOLDER, as
# the Linux tests find the same faces through fontconfig.
#   wine-with-qt.sh QT_PREFIX FONT_FOLDER PROGRAM.exe [ARGUMENTS...]
qt_prefix=$1
font_folder=$2
shift 2
export QT_QPA_FONTDIR="${QT_QPA_FONTDIR:-Z:$font_folder}"
runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
pthread=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")
export WINEPATH="Z:$qt_prefix/bin;Z:$runtime;Z:$pthread${WINEPATH:+;$WINEPATH}"
export QT_PLUGIN_PATH="Z:$qt_prefix/plugins"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=;mshtml=}"
exec wine "$@"
