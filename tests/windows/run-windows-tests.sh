#!/usr/bin/env bash
# Builds the layers that know no Qt for Windows with MinGW-w64, runs their
# test programs under Wine, and compiles the driver layer for 32-bit Windows,
# where its calling convention and record layout differ.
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
toolchains="$source_dir/cmake/toolchains"

configure() {
  local arch=$1
  shift
  cmake -S "$source_dir" -B "$build_dir/$arch" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchains/mingw-w64-$arch.cmake" \
    -DORVEXA_BUILD_GUI=OFF \
    -DORVEXA_HOST_SIMPLEINI_DIR="$simpleini_dir" \
    -DORVEXA_GOOGLETEST_SOURCE="$googletest_dir" "$@" >/dev/null
}

configure x86_64
cmake --build "$build_dir/x86_64" --parallel 2

status=0
for program in "$build_dir"/x86_64/bin/*_tests.exe; do
  echo "== $(basename "$program") under Wine"
  if ! wine "$program" --gtest_brief=1; then
    status=1
  fi
done

configure i686 -DORVEXA_BUILD_TESTS=OFF
cmake --build "$build_dir/i686" --parallel 2
exit $status
