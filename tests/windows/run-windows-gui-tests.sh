#!/usr/bin/env bash
# The whole program for Windows, checked under Wine: the preset windows-gui
# built on the Qt for Windows of scripts/windows-qt.sh, every one of its test
# programs run (the windows on Qt's offscreen platform), the installer and
# the portable ZIP made and their files checked, the installer run silently
# into a scratch Program Files, the installed programs run on the tests'
# stand-in FTD2XX.DLL with the same bytes on the wire as on Linux, and the
# uninstaller leaving nothing behind; the demo from the portable ZIP shown
# on a virtual X server.
#
#   run-windows-gui-tests.sh SOURCE_DIR BUILD_DIR LINUX_CLI LINUX_STANDIN_FOLDER
#
# Exit code 77 means skipped: Qt for Windows is not built on this machine
# (it takes about 45 minutes once).
set -euo pipefail

source_dir=$1
build_dir=$2
linux_cli=$3
linux_standin=$4

if ! "$source_dir/scripts/windows-qt.sh" --check 2>/dev/null; then
  echo "Skipped: Qt for Windows is not built on this machine" \
    "($("$source_dir/scripts/windows-qt.sh" --prefix); scripts/windows-qt.sh builds it once)."
  exit 77
fi
# With that Qt here, nothing is skipped: what the checks use is installed.
"$source_dir/scripts/install-deps.sh" windows

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml="
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
step() {
  echo
  echo "== $*"
}

step "Building the preset windows-gui"
(cd "$source_dir" && cmake --preset windows-gui -B "$build_dir" >/dev/null)
cmake --build "$build_dir" --parallel "$(nproc)"

step "The installer and the portable ZIP"
package_dir=$build_dir/package
rm -rf "$package_dir"
(cd "$build_dir" && cpack -G "NSIS;ZIP" -B "$package_dir" >"$build_dir/cpack.log" 2>&1) ||
  { cat "$build_dir/cpack.log"; fail "cpack could not make the packages"; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
setup=$package_dir/orvexa-interface-$version-win64-setup.exe
zip=$package_dir/orvexa-interface-$version-win64.zip
[ -f "$setup" ] || fail "no $(basename "$setup")"
[ -f "$zip" ] || fail "no $(basename "$zip")"
echo "$(basename "$setup"): $(du -k "$setup" | cut -f1) KiB; $(basename "$zip"): $(du -k "$zip" | cut -f1) KiB"

# Exactly these files: the programs, their pictures, the licence, and the
# libraries and plugins they load; the vendor's FTD2XX.DLL never.
expected=$build_dir/package-expected
sort "$source_dir/tests/windows/package-files.txt" >"$expected"
unzip -Z1 "$zip" | grep -v '/$' | sed 's|^[^/]*/||' | sort >"$build_dir/package-zip"
if ! diff -u "$expected" "$build_dir/package-zip"; then
  fail "the ZIP's files differ from tests/windows/package-files.txt"
fi

step "The demo from the portable ZIP on a virtual X server"
portable=$build_dir/portable
rm -rf "$portable"
mkdir -p "$portable"
unzip -q "$zip" -d "$portable"
"$source_dir/scripts/windows-demo.sh" "$portable/$(basename "$zip" .zip)" ||
  fail "the demo from the portable ZIP"

step "Silent install into a scratch Program Files"
scratch=$build_dir/install-check
rm -rf "$scratch"
mkdir -p "$scratch"
export WINEPREFIX=$scratch/wineprefix
wineboot --init >/dev/null 2>&1 || true
started=$(date +%s.%N)
wine "$setup" /S
wineserver --wait
echo "installed in $(awk -v from="$started" -v to="$(date +%s.%N)" 'BEGIN { printf "%.1f", to - from }') s"
program_files="$WINEPREFIX/drive_c/Program Files/Orvexa interface"
(cd "$program_files" && find . -type f | sed 's|^\./||' | grep -vx 'Uninstall.exe' | sort) \
  >"$build_dir/package-installed"
if ! diff -u "$expected" "$build_dir/package-installed"; then
  fail "the installed files differ from tests/windows/package-files.txt"
fi
[ -f "$program_files/Uninstall.exe" ] || fail "no uninstaller"
start_menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Orvexa interface"
for entry in "Orvexa interface.lnk" "Orvexa interface demo.lnk"; do
  [ -f "$start_menu/$entry" ] || fail "no Start-menu entry $entry"
done

installed_cli="C:\\Program Files\\Orvexa interface\\orvexa-cli.exe"
wine "$installed_cli" --version || fail "the installed orvexa-cli does not start"

step "The installed programs on the stand-in FTD2XX.DLL"
# Where the vendor's driver package puts its library.
cp "$build_dir/tests/ftdi/standin/FTD2XX.dll" "$WINEPREFIX/drive_c/windows/system32/FTD2XX.DLL"
writes() {  # wire log -> its writes and the close, without their times
  # (a log written on Windows ends its lines in CR LF)
  tr -d '\r' <"$1" | grep -E '^(open|write|close)' | sed -E 's/^write [0-9]+ /write /'
}
# The same command on Linux and on Windows: the same bytes in the same order.
cli_command=(--driver d2xx read --count 3 --interval 50)
ORVEXA_STANDIN_WIRE=$scratch/linux-wire.log ORVEXA_STANDIN_LATENCY_MS=0 \
  LD_LIBRARY_PATH=$linux_standin "$linux_cli" "${cli_command[@]}" >"$scratch/linux-read.csv"
ORVEXA_STANDIN_WIRE="Z:$scratch/windows-wire.log" ORVEXA_STANDIN_LATENCY_MS=0 \
  wine "$installed_cli" "${cli_command[@]}" >"$scratch/windows-read.csv" ||
  fail "orvexa-cli.exe read on the stand-in FTD2XX.DLL"
if ! diff -u <(writes "$scratch/linux-wire.log") <(writes "$scratch/windows-wire.log"); then
  fail "orvexa-cli.exe sent other bytes than orvexa-cli on Linux"
fi
echo "orvexa-cli.exe: $(writes "$scratch/windows-wire.log" | grep -c '^write') writes, as on Linux"

# The window program: runs until it read the chip a few times, is asked to
# close as Windows asks a window, and switches the chip off as it ends.
if command -v Xvfb >/dev/null; then
  display=95
  while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  wire=$scratch/program-wire.log
  # The Wine server the console programs above started knows no display, and
  # a window program joining it would draw on none: it starts its own.
  wineserver --wait
  (DISPLAY=":$display" ORVEXA_STANDIN_WIRE="Z:$wire" ORVEXA_STANDIN_LATENCY_MS=0 \
    wine "C:\\Program Files\\Orvexa interface\\orvexa-interface.exe" --driver d2xx \
    >"$scratch/program.log" 2>&1) &
  program=$!
  # Until it has read the chip a few times and its registers once (after the
  # first bus scan, which comes once a second).
  for _ in $(seq 600); do
    [ -f "$wire" ] && [ "$(writes "$wire" | grep -c '^write 86 0$')" -ge 5 ] &&
      writes "$wire" | grep -q '^write 87 0$' && break
    sleep 0.1
  done
  # Its first readouts may come before its window is on the screen, and a
  # window not yet there gets no close message: asked again until it ends.
  for _ in $(seq 10); do
    DISPLAY=":$display" wine taskkill /im orvexa-interface.exe >>"$scratch/taskkill.log" 2>&1 || true
    for _ in $(seq 30); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$program" 2>/dev/null || break
  done
  if kill -0 "$program" 2>/dev/null; then
    fail "orvexa-interface.exe did not close when asked: $(tr -d '\r' <"$scratch/taskkill.log")"
    wineserver -k || true
  fi
  kill "$xvfb" 2>/dev/null || true
  lines=$(writes "$wire")
  [ "$(grep -c '^write 86 0$' <<<"$lines")" -ge 5 ] || fail "orvexa-interface.exe read no readouts"
  grep -q '^write 87 0$' <<<"$lines" || fail "orvexa-interface.exe never read the chip's registers"
  ending=$(tail -n 3 <<<"$lines" | tr '\n' '|')
  [ "$ending" = "write 90 3 0|write 90 4 0|close|" ] ||
    fail "orvexa-interface.exe did not end with the supply off and the box closed: $ending"
  echo "orvexa-interface.exe: $(grep -c '^write 86 0$' <<<"$lines") readouts; it ended with: $ending"
else
  fail "Xvfb is missing: the window program was not run"
fi

step "Uninstall"
wine "C:\\Program Files\\Orvexa interface\\Uninstall.exe" /S
wineserver --wait
sleep 2
left=$(find "$program_files" -type f 2>/dev/null || true)
[ -z "$left" ] || fail "the uninstaller left files behind: $left"
[ ! -e "$start_menu" ] || fail "the uninstaller left the Start-menu folder"

step "Every test program under Wine"
export WINEPREFIX=$build_dir/wineprefix
# The test list is read from each program under Wine; the first start of a
# fresh prefix sets it up.
wineboot --init >/dev/null 2>&1 || true
if ! ctest --test-dir "$build_dir" --parallel "$(nproc)" --output-on-failure \
  --output-junit "$build_dir/windows-tests.xml" >"$build_dir/windows-tests.log" 2>&1; then
  grep -E 'tests passed|\*\*\*Failed|\(Failed\)|Not Run|Timeout' "$build_dir/windows-tests.log" || true
  fail "a Windows test program failed under Wine (log: $build_dir/windows-tests.log)"
fi
grep -E 'tests passed' "$build_dir/windows-tests.log" || true
echo "window tests: $(ctest --test-dir "$build_dir" -N -L '^window$' | grep -c 'Test *#') of them"

echo
if [ $failures -ne 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "Every Windows check passed"
