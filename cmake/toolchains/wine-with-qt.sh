#!/bin/sh
# Runs a Windows program of the windows-gui build under Wine with the Qt
# for Windows it was built on: its DLLs, the plotting library's and the MinGW
# runtime's found through WINEPATH, its plugins beside them, as Qt finds its
# own folder from Qt6Core.dll's place. The
# CMake emulator of that build (tests and build steps). On the offscreen
# platform Qt for Windows reads its fonts from one folder, FONT_FOLDER, as
# the Linux tests find the same faces through fontconfig; the test programs
# hand it to Qt (tests/support/GuiTestMain.cpp), as Wine passes no QT_
# variable on to the programs it runs.
#   wine-with-qt.sh QT_PREFIX FONT_FOLDER PROGRAM.exe [ARGUMENTS...]
qt_prefix=$1
font_folder=$2
shift 2
export ORVEXA_TEST_FONT_FOLDER="Z:$font_folder"
runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
pthread=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")
export WINEPATH="Z:$qt_prefix/bin;Z:$runtime;Z:$pthread${WINEPATH:+;$WINEPATH}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=;mshtml=}"
exec wine "$@"
