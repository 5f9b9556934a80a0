#!/usr/bin/env bash
# The Windows installer and portable ZIP, made on this Debian machine in one
# command: installs what is missing, builds Qt for Windows once
# (scripts/windows-qt.sh, about 45 minutes on two cores the first time),
# builds the preset windows-gui and runs CPack.
#
#   scripts/windows-package.sh
#
# Writes build-windows-gui/package/orvexa-interface-<version>-win64-setup.exe
# and orvexa-interface-<version>-win64.zip.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh windows
scripts/windows-qt.sh
cmake --preset windows-gui
cmake --build --preset windows-gui --parallel "$(nproc)"
rm -rf build-windows-gui/package
(cd build-windows-gui && cpack -G "NSIS;ZIP" -B package)
ls -l build-windows-gui/package/*-setup.exe build-windows-gui/package/*.zip
