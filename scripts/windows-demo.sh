#!/usr/bin/env bash
# The Windows demo under Wine on a virtual X server, as a user meets it:
# its main window appears with the virtual box live (the readout changes),
# "Show Display" and "Show Chart" open the analogue panel and the Chart
# window, it closes when Windows asks it to, and it leaves its settings file
# beside the executable. Prints how long the main window took to appear.
#
#   scripts/windows-demo.sh FOLDER [SCREENSHOT.png]
#
# FOLDER holds orvexa-interface-demo.exe with the libraries and plugins it
# loads (an unpacked portable ZIP). With SCREENSHOT.png, a picture of the
# three windows is written there. Exits 1 when a check fails.
set -euo pipefail
folder=$1
screenshot=${2:-}

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml="
# The demo keeps its settings beside its executable: a copy in a fresh
# folder starts from none, and shows whether it writes them.
work=$(mktemp -d)
export WINEPREFIX=$work/wineprefix
cp -r "$folder"/. "$work/demo/"

display=110
while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
export DISPLAY=":$display"
xvfb_pid=""
demo_pid=""
cleanup() {
  [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb "$DISPLAY" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done
# A fresh prefix takes its time to be made; that is Wine's, not the demo's.
wineboot --init >/dev/null 2>&1
wineserver --wait

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
window() {  # the id of the shown window with exactly this caption
  timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}
readout() {  # a picture of the main window's relative position
  import -window "$main" -crop 130x60+5+105 +repage "$1"
}

started=$(date +%s.%N)
(cd "$work/demo" && exec wine ./orvexa-interface-demo.exe) >"$work/demo.log" 2>&1 &
demo_pid=$!
main=$(window "Orvexa interface")
if [ -z "$main" ]; then
  cat "$work/demo.log"
  echo "FAILED: the demo's main window did not appear"
  exit 1
fi
echo "main window after $(awk -v from="$started" -v to="$(date +%s.%N)" 'BEGIN { printf "%.1f", to - from }') s"

# Connected and polling: two pictures of the readout a second apart differ.
sleep 3
readout "$work/readout-1.png"
sleep 1
readout "$work/readout-2.png"
if cmp -s "$work/readout-1.png" "$work/readout-2.png"; then
  fail "the readout did not change"
fi

xdotool mousemove --window "$main" 16 54 click 1  # "Show Display"
panel=$(window "Analogue panel")
[ -n "$panel" ] || fail "the analogue panel did not open"
[ -z "$panel" ] || xdotool windowmove --sync "$panel" 680 0
xdotool mousemove --window "$main" 130 54 click 1  # "Show Chart"
chart=$(window "Chart")
[ -n "$chart" ] || fail "the Chart window did not open"
[ -z "$chart" ] || xdotool windowmove --sync "$chart" 0 500
bench=$(window "Virtual bench")
[ -z "$bench" ] || xdotool windowmove --sync "$bench" 1400 1000
sleep 5
if [ -n "$screenshot" ]; then
  import -window root -crop 1340x1110+0+0 +repage -strip -define png:exclude-chunks=date,time \
    "$screenshot"
fi

# As Windows asks a program to close at log-off: every top-level window is
# asked; the demo ends by itself, with exit code 0.
wine taskkill /im orvexa-interface-demo.exe >/dev/null 2>&1 || true
for _ in $(seq 200); do
  kill -0 "$demo_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$demo_pid" 2>/dev/null; then
  fail "the demo did not close when asked"
else
  status=0
  wait "$demo_pid" || status=$?
  demo_pid=""
  [ "$status" -eq 0 ] || fail "the demo ended with exit code $status"
fi
[ -s "$work/demo/orvexa-interface-demo.ini" ] || fail "the demo wrote no settings file"

if [ $failures -ne 0 ]; then
  cat "$work/demo.log"
  exit 1
fi
echo "The demo ran, showed its windows, closed and kept its settings"
