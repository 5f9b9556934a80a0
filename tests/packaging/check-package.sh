#!/usr/bin/env bash
# Makes the Debian package of the build and checks it: its files and
# dependencies, then installed on this machine with dpkg (as root only): the
# demo starts from /usr/bin and keeps its settings file in the user's
# configuration folder, and removing the package takes every file it brought.
# Exit code 77 means skipped.
set -euo pipefail

build_dir=$1
scratch=$2
package_name=orvexa-interface

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

rm -rf "$scratch"
mkdir -p "$scratch"
cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack could not make the package"; }
packages=("$scratch"/package/${package_name}_*_*.deb)
[ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] || fail "no single ${package_name}_<version>_<arch>.deb"
deb=${packages[0]}
echo "Made $(basename "$deb")"

# Every file the package brings, as an absolute path.
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./|/|' | sort >"$scratch/files"
for file in \
  /usr/bin/orvexa-interface \
  /usr/bin/orvexa-interface-demo \
  /usr/bin/orvexa-cli \
  /usr/bin/kaz.bmp /usr/bin/bckg_pos.jpg /usr/bin/bckg_tah.jpg \
  /usr/share/applications/example.orvexa.OrvexaInterface.desktop \
  /usr/share/icons/hicolor/256x256/apps/example.orvexa.OrvexaInterface.png \
  /usr/share/metainfo/example.orvexa.OrvexaInterface.metainfo.xml \
  /usr/share/doc/orvexa-interface/copyright \
  /usr/lib/udev/rules.d/60-orvexa-interface.rules; do
  grep -qx "$file" "$scratch/files" || fail "the package lacks $file"
done
# Only files under /usr: nothing of the build's own folders.
if grep -v '^/usr/' "$scratch/files"; then
  fail "the package holds files outside /usr"
fi
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libftdi1-2 libsimpleini1; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
dpkg-deb -I "$deb" postinst | grep -q 'udevadm control --reload-rules' || fail "no postinst that reloads udev"

if [ "$(id -u)" -ne 0 ]; then
  echo "Skipped the installation: it needs root."
  exit 77
fi
# One installation at a time on this machine, whichever build runs it.
exec 9>/tmp/orvexa-package-test.lock
flock 9
status=$(dpkg-query -W -f='${db:Status-Status}' "$package_name" 2>/dev/null || true)
if [ -n "$status" ] && [ "$status" != not-installed ]; then
  echo "Skipped the installation: the package $package_name is there already ($status)."
  exit 77
fi
while read -r file; do
  if [ -e "$file" ]; then
    echo "Skipped the installation: $file is there already."
    exit 77
  fi
done <"$scratch/files"

demo=
remove_package() {
  if [ -n "$demo" ]; then
    kill "$demo" 2>/dev/null || true
  fi
  dpkg --purge "$package_name" >/dev/null 2>&1 || true
}
trap remove_package EXIT

# dpkg waits for no other package tool: try again while one holds its lock.
for attempt in $(seq 60); do
  if dpkg -i "$deb" >"$scratch/dpkg.log" 2>&1; then
    break
  fi
  if ! grep -q 'lock' "$scratch/dpkg.log" || [ "$attempt" -eq 60 ]; then
    cat "$scratch/dpkg.log"
    fail "dpkg -i"
  fi
  sleep 5
done
[ "$(command -v orvexa-interface-demo)" = /usr/bin/orvexa-interface-demo ] ||
  fail "orvexa-interface-demo is not found in /usr/bin"

# The installed demo, with a home and a configuration folder of its own.
mkdir -p "$scratch/home"
settings=$scratch/config/orvexa-interface/orvexa-interface-demo.ini
(cd "$scratch/home" &&
  exec env HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" QT_QPA_PLATFORM=offscreen \
    orvexa-interface-demo >"$scratch/demo.log" 2>&1) &
demo=$!
for _ in $(seq 300); do
  if grep -qs '^Last Opened=OX-DEMO-0001' "$settings"; then
    break
  fi
  kill -0 "$demo" 2>/dev/null || { cat "$scratch/demo.log"; fail "the demo ended early"; }
  sleep 0.2
done
grep -qs '^Last Opened=OX-DEMO-0001' "$settings" ||
  { cat "$scratch/demo.log"; fail "the demo wrote no $settings"; }
kill -0 "$demo" 2>/dev/null || fail "the demo did not keep running"
kill "$demo"
wait "$demo" 2>/dev/null || true
demo=
[ ! -e /usr/bin/orvexa-interface-demo.ini ] || fail "a settings file was written into /usr/bin"
echo "The installed demo keeps its settings in $settings"

# The installed command line on its virtual box, on virtual time so that a
# busy machine cannot make a reply late.
(cd "$scratch/home" &&
  exec env HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" ORVEXA_VIRTUAL_TIME=1 \
    orvexa-cli --virtual read --count 3 --interval 50 --format csv >"$scratch/cli.log" 2>&1) ||
  { cat "$scratch/cli.log"; fail "the installed orvexa-cli failed"; }
[ "$(wc -l <"$scratch/cli.log")" -eq 4 ] || { cat "$scratch/cli.log"; fail "orvexa-cli read no 3 rows"; }
echo "The installed orvexa-cli reads the virtual box"

dpkg -r "$package_name" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; fail "dpkg -r"; }
left=0
while read -r file; do
  if [ -e "$file" ]; then
    echo "left behind: $file" >&2
    left=1
  fi
done <"$scratch/files"
[ "$left" -eq 0 ] || fail "dpkg -r left files behind"
dpkg --purge "$package_name" >/dev/null
trap - EXIT
echo "dpkg -r removed every file of the package"
rm -rf "$scratch"
