#!/usr/bin/env bash
# Installs the Debian packages a task needs, when any of them is missing.
#
#   scripts/install-deps.sh run          building the programs and running
#                                        them (./run)
#   scripts/install-deps.sh [test]       that, and everything the tests need
#                                        (./test; the default)
#   scripts/install-deps.sh screenshots  that of run, and a virtual X server
#                                        to drive and photograph the demo
#   scripts/install-deps.sh windows      that of test, the installer maker
#                                        and what the Windows checks use
set -euo pipefail

# The compiler, the libraries the programs link, the test framework (CMake
# reads the tests' files even when only the programs are built) and the faces
# the windows were designed with.
run_packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev
  libsimpleini-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libqcustomplot-dev libqcustomplot2.1-qt6
  libftdi1-dev libusb-1.0-0-dev
  fonts-dejavu-core fonts-liberation
)
# The emulated USB device, the Windows build and Wine, the sanitizers,
# fuzzers and clang-tidy, and what the Debian package's tests use.
test_packages=(
  umockdev libumockdev-dev
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest wine wine64
  clang libclang-rt-14-dev llvm clang-tidy
  dpkg-dev file desktop-file-utils appstream
)
screenshot_packages=(xvfb xdotool imagemagick)
# The Windows installer and ZIP, and what checks them under Wine.
windows_packages=(nsis unzip "${screenshot_packages[@]}")

packages=()
for task in "${@:-test}"; do
  case $task in
    run) packages+=("${run_packages[@]}") ;;
    test) packages+=("${run_packages[@]}" "${test_packages[@]}") ;;
    screenshots) packages+=("${run_packages[@]}" "${screenshot_packages[@]}") ;;
    windows) packages+=("${run_packages[@]}" "${test_packages[@]}" "${windows_packages[@]}") ;;
    *)
      echo "Unknown task: $task (run, test, screenshots or windows)" >&2
      exit 2
      ;;
  esac
done

missing=()
declare -A seen=()
for package in "${packages[@]}"; do
  [ -z "${seen[$package]:-}" ] || continue
  seen[$package]=1
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
"${as_root[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
