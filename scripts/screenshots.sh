#!/usr/bin/env bash
# Takes the README's screenshots from the demo program on a virtual X server:
# the main window, its folded compact readout (also while replies are lost),
# the analogue panel in Position and in Tacho mode, the Virtual bench, and
# the Chart window after the bench moved the magnet about, the Lab
# window's measurements of a chip with an off-centre magnet, the Chart
# window's recording while the box is unplugged, the question LOAD asks
# before it writes a file, and the status bar with no chip on the bus.
# Builds the demo when needed and writes docs/screenshots/*.png.
#
#   scripts/screenshots.sh [build folder]     (default: build, as ./run uses)
#   scripts/screenshots.sh --windows          the Windows demo under Wine,
#       from the portable ZIP of the preset windows-gui (scripts/windows-qt.sh
#       must have built Qt for Windows): docs/screenshots/windows-demo.png
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

if [ "${1:-}" = --windows ]; then
  scripts/install-deps.sh windows
  scripts/windows-qt.sh --check || {
    echo "Qt for Windows is not built: scripts/windows-qt.sh builds it once." >&2
    exit 1
  }
  cmake --preset windows-gui >/dev/null
  cmake --build --preset windows-gui --parallel "$(nproc)"
  package=$(mktemp -d)
  trap 'rm -rf "$package"' EXIT
  (cd build-windows-gui && cpack -G ZIP -B "$package" >/dev/null)
  unzip -q "$package"/*.zip -d "$package/unpacked"
  scripts/windows-demo.sh "$(echo "$package"/unpacked/*)" docs/screenshots/windows-demo.png
  exit
fi
build_dir=${1:-build}
out="$repo/docs/screenshots"

# What this script needs beyond the build: a virtual X server, a way to click
# and type into it, and a way to take pictures of its windows.
scripts/install-deps.sh screenshots

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build_dir" --parallel "$(nproc)" --target orvexa-interface-demo orvexa_picture_files

# The demo keeps its settings beside its executable: a copy in a fresh folder
# starts from no settings, so every run shows the same first-start windows.
work=$(mktemp -d)
cp "$build_dir/bin/orvexa-interface-demo" "$build_dir"/bin/*.bmp "$build_dir"/bin/*.jpg "$work/"

display=90
while [ -e "/tmp/.X$display-lock" ]; do
  display=$((display + 1))
done
export DISPLAY=":$display"
xvfb_pid=""
demo_pid=""
cleanup() {
  [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$DISPLAY" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
  xdpyinfo >/dev/null 2>&1 && break
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done

(cd "$work" && exec ./orvexa-interface-demo) >"$work/demo.log" 2>&1 &
demo_pid=$!

# The id of the shown window with exactly this caption.
window() {
  timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1
}

# Lets the 50 ms poll cycle and the bench's refresh catch up.
settle() {
  sleep "${1:-0.6}"
}

click() {  # window x y (in the window's client area)
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

# Types a value into the bench field whose label has this Alt key.
bench_field() {  # key value
  xdotool windowfocus --sync "$bench"
  xdotool key --clearmodifiers "alt+$1" ctrl+a
  xdotool type --delay 15 "$2"
  xdotool key Return
}

# Picks what the bench's box does with the program's replies with one key,
# so that no item on the way (garbled replies) comes into force: Home for
# "on time", l for "lost".
bench_replies() {  # key
  xdotool windowfocus --sync "$bench"
  xdotool key --clearmodifiers alt+r "$1"
}

# Gives a bench control the focus with its Alt key, then presses keys there.
bench_key() {  # Alt key of a bench control, then keys for it
  xdotool windowfocus --sync "$bench"
  xdotool key --clearmodifiers "alt+$1"
  shift
  [ $# -eq 0 ] || xdotool key --clearmodifiers "$@"
}

shoot() {  # window name
  # No date chunks, so a picture that did not change stays the same file.
  import -window "$1" -strip -define png:exclude-chunks=date,time "$out/$2.png"
  echo "docs/screenshots/$2.png"
}

mkdir -p "$out"
main=$(window "Orvexa interface")
bench=$(window "Virtual bench")
settle 2.5  # connected, the chip found and its configuration shown

# "Show Chart", beside "Show Display", opens the Chart window: the readouts
# since the start. The bench turns the magnet one way and the other, takes
# it too far away and back, raises the AGC, and loses the replies for a
# moment (a gap); the mouse then rests over the plots, so the cursor shows
# the values there.
click "$main" 130 54
chart=$(window "Chart")
xdotool windowmove --sync "$chart" 0 520
bench_field s 1
settle 10
bench_key f  # too far
settle 5
bench_key i  # in range again
bench_key g Page_Up Page_Up
bench_field s 2
bench_key s Tab End  # the other way round
settle 8
bench_replies l
settle 0.6
bench_replies Home
bench_field s 1
bench_key s Tab Home
settle 8
bench_key l  # too close
settle 4
bench_key i
settle 4
xdotool mousemove --window "$chart" 420 200
settle 0.5
shoot "$chart" chart
# Closed again, and the AGC as it was, for the other pictures.
click "$main" 130 54
bench_key g Page_Down Page_Down
settle

# A magnet standing still at a round angle, so the pictures agree.
bench_field s 0
bench_field a 123.4
settle
shoot "$main" main-window

# The button at the top left folds the settings away.
click "$main" 18 18
settle
shoot "$main" compact-readout

# Replies lost: the header counts the failed exchanges and the readout that
# stands is greyed; once the replies come again all is on time.
bench_replies l
settle 1.5
shoot "$main" compact-readout-replies-lost
bench_replies Home
settle 3
click "$main" 18 18
settle

# "Show Display" opens the analogue panel; it goes below the main window.
click "$main" 16 54
panel=$(window "Analogue panel")
xdotool windowmove --sync "$panel" 0 500
settle 1
shoot "$panel" analogue-position

# Tacho mode (the panel's second radio button, bottom left) with the magnet
# spinning at a good part of the 1024 Hz range.
panel_height=$(xdotool getwindowgeometry --shell "$panel" | sed -n 's/^HEIGHT=//p')
bench_field s 600
click "$panel" 80 $((panel_height - 10))
settle 1
shoot "$panel" analogue-tacho

# An off-centre magnet: the chip's error repeats once a turn (first
# harmonic 1.5° at 60°), with 1.5 counts of noise. From the noise field
# the first harmonic's amplitude is six fields back, its phase one after.
bench_field n 1.5
bench_key n shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab ctrl+a
xdotool type --delay 15 1.5
xdotool key Tab ctrl+a
xdotool type --delay 15 60
xdotool key Return

# The bench after a field change: resolution 1024 in the main window writes
# register 51, which shows in the register view and on the wire; polling is
# hidden so that the connection's and the change's commands stand out.
bench_field s 0.25
click "$main" 247 176
xdotool windowfocus --sync "$bench"
xdotool key --clearmodifiers alt+h
# Back to the main window, so no focus frame is left on the bench.
xdotool windowfocus --sync "$main"
settle
shoot "$bench" virtual-bench


# The Lab window, from the Chart window's "Lab…": noise at rest, then the
# linearity over two turns at a quarter turn a second; the error curve
# shows the off-centre magnet.
bench_field s 0
click "$main" 130 54
chart=$(window "Chart")
xdotool windowfocus --sync "$chart"
xdotool key --clearmodifiers alt+l
lab=$(window "Lab")
xdotool windowmove --sync "$lab" 0 0
xdotool windowfocus --sync "$lab"
xdotool key --clearmodifiers alt+n
settle 11
bench_field s 0.25
xdotool windowfocus --sync "$lab"
xdotool key --clearmodifiers alt+l
settle 9.5
xdotool mousemove 1590 1190
settle
shoot "$lab" lab

# A recording while the box is unplugged: the Chart window's recording bar
# says since when no readouts arrive and why (the file notes it too).
# Plugged in again, the box gets its supply back and the readout resumes on
# its own, as the recording asks.
xdotool windowraise "$chart"
chart_height=$(xdotool getwindowgeometry --shell "$chart" | sed -n 's/^HEIGHT=//p')
click "$chart" 45 $((chart_height - 22))  # "Record…"
settle 1.5  # the save dialog, its file name field ready
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 15 "$work/overnight.csv"
xdotool key Return
settle 4
bench_key p  # unplugged
settle 5
xdotool mousemove 1590 1190
settle 0.5
shoot "$chart" chart-recording-outage
bench_key p  # plugged in again
settle 3

# LOAD asks before it writes, telling what the file changes field by field;
# No is the default. The file is sixteen random bytes.
printf '\xE5\xB7\x3C\x6A\xD2\x91\x7B\x3F\x44\x0C\x19\xE0\x5A\x5A\x21\x8D' >"$work/random.orx"
xdotool windowraise "$main"
click "$main" 129 425
open_dialog=$(window "Open")
xdotool windowfocus --sync "$open_dialog"
xdotool type --delay 15 "$work/random.orx"
xdotool key Return
question=$(window "Load configuration")
xdotool windowmove --sync "$question" 0 0
settle
shoot "$question" load-question
xdotool windowfocus --sync "$question"
xdotool key Return
settle

# The chip taken off the bus: the status bar says that no chip answers and
# what to check.
bench_key m
xdotool windowraise "$main"
settle 2.5
shoot "$main" main-window-no-chip
