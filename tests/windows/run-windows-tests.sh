#!/usr/bin/env bash
# Builds the layers that know no Qt for Windows with MinGW-w64, runs their
# test programs under Wine, and compiles the driver layer for 32-bit Windows,
# where its calling convention and record layout differ (the layers above it
# are the same code on both).
# Exit code 77 means skipped: a cross compiler or Wine is missing.
set -euo pipefail

source_dir=$1
build_dir=$2
simpleini_dir=$3
googletest_dir=$4

for tool in x86_64-w64-mingw32-g++-posix i686-w64-mingw32-g++-posix wine; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "Skipped: $tool is not installed (./test installs it)."
    exit 77
  fi
done

export WINEPREFIX="$build_dir/wineprefix"
export WINEDEBUG=-all
# No .NET or HTML engine is needed, so Wine is not to offer to install them.
export WINEDLLOVERRIDES="mscoree=;mshtml="

# The presets windows and windows-i686 of the source tree, built here; the
# INI library's header and GoogleTest's sources are those the host build found.
configure() {
  local preset=$1
  (cd "$source_dir" && cmake --preset "$preset" -B "$build_dir/$preset" \
    -DORVEXA_HOST_SIMPLEINI_DIR="$simpleini_dir" \
    -DORVEXA_GOOGLETEST_SOURCE="$googletest_dir" >/dev/null)
}

configure windows
cmake --build "$build_dir/windows" --parallel 2

status=0
for program in "$build_dir"/windows/bin/*_tests.exe; do
  echo "== $(basename "$program") under Wine"
  if ! wine "$program" --gtest_brief=1; then
    status=1
  fi
done

configure windows-i686
cmake --build "$build_dir/windows-i686" --parallel 2 --target orvexa_ftdi
exit $status
