#!/usr/bin/env bash
# Builds Qt 6 (Core, Gui, Widgets, PrintSupport, Test) and the plotting
# library for 64-bit Windows with MinGW-w64, from Debian's own source
# packages of the same versions as the host's Qt, once per machine.
#
#   scripts/windows-qt.sh            build when missing; the last line of
#                                    stdout is the prefix
#   scripts/windows-qt.sh --prefix   only print the prefix (built or not)
#   scripts/windows-qt.sh --check    exit 0 when the prefix is complete
#
# The prefix is ${XDG_CACHE_HOME:-~/.cache}/orvexa/qt-<version>-mingw64-<hash>,
# the hash taken over Qt's recipe below (configure flags, source versions,
# compiler, toolchain); a changed recipe builds into a new folder. Qt writes
# "orvexa-qt-complete" into the prefix last: a prefix without it is a
# half-finished build, removed and built again, never used. The plotting
# library is built into the same prefix after Qt and marked the same way
# ("orvexa-plot-complete", holding its own recipe's hash), so a change of its
# project (cmake/windows-qcustomplot) rebuilds it alone.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-build}

host_qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)
plot_version=$(dpkg-query -W -f='${Version}' libqcustomplot-dev 2>/dev/null || true)
if [ -z "$host_qt_version" ] || [ -z "$plot_version" ]; then
  echo "windows-qt: qt6-base-dev and libqcustomplot-dev must be installed (scripts/install-deps.sh)" >&2
  exit 2
fi
qt_upstream=${host_qt_version%%+*}
qt_upstream=${qt_upstream%%-*}
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)

# Only what the programs and their tests use. Tablet events need a header the
# Debian source leaves out; OpenGL stays on because the windows platform
# plugin of this Qt version does not compile without it.
qt_flags=(
  -DBUILD_SHARED_LIBS=ON
  -DCMAKE_BUILD_TYPE=Release
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DQT_QMAKE_TARGET_MKSPEC=win32-g++
  -DFEATURE_sql=OFF
  -DFEATURE_network=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_vulkan=OFF
  -DFEATURE_opengl=ON
  -DFEATURE_tabletevent=OFF
  -DFEATURE_system_zlib=OFF
  -DFEATURE_printsupport=ON
  -DFEATURE_testlib=ON
  -DFEATURE_zstd=OFF
)
toolchain=$source_dir/cmake/toolchains/mingw-w64-x86_64-shared.cmake
compiler_version=$(x86_64-w64-mingw32-g++-posix -dumpfullversion 2>/dev/null || echo none)
recipe=$(printf '%s\n' "qt6-base $host_qt_version" "qcustomplot $plot_version" \
  "g++ $compiler_version" "${qt_flags[@]}" "$(cat "$toolchain")")
hash=$(printf '%s' "$recipe" | sha256sum | cut -c1-12)
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/orvexa
prefix=$cache_root/qt-$qt_upstream-mingw64-$hash

plot_project=$source_dir/cmake/windows-qcustomplot
plot_hash=$(cat "$plot_project"/* | printf '%s\n%s' "qcustomplot $plot_version" "$(cat)" | sha256sum | cut -c1-12)

complete() {
  [ -f "$prefix/orvexa-qt-complete" ] && [ "$(cat "$prefix/orvexa-plot-complete" 2>/dev/null)" = "$plot_hash" ]
}

case $mode in
  --prefix) echo "$prefix"; exit 0 ;;
  --check) complete; exit ;;
  build) ;;
  *) echo "windows-qt: unknown option $mode" >&2; exit 2 ;;
esac

mkdir -p "$cache_root"
# One build at a time per cache folder; a second caller waits and reuses it.
exec 9>"$prefix.lock"
flock 9
if complete; then
  echo "$prefix"
  exit 0
fi

for tool in x86_64-w64-mingw32-g++-posix ninja dpkg-source; do
  if ! command -v "$tool" >/dev/null; then
    echo "windows-qt: $tool is missing (scripts/install-deps.sh test)" >&2
    exit 2
  fi
done

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi

# apt-get source needs a deb-src entry for the mirror the machine already
# uses; add one beside the existing entry when there is none.
ensure_deb_src() {
  if apt-get source --print-uris qt6-base >/dev/null 2>&1; then
    return
  fi
  local list=/etc/apt/sources.list.d/orvexa-deb-src.sources
  local found=0
  for file in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list; do
    [ -f "$file" ] || continue
    if [[ $file == *.sources ]]; then
      # deb822: each stanza of Debian's archive again as deb-src.
      awk 'BEGIN{RS=""; ORS="\n\n"} /URIs: *http[^ ]*debian/ && /Types:.*deb/ {
             sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$file" \
        | "${as_root[@]}" tee "$list" >/dev/null
    else
      grep -E '^deb +http' "$file" | sed 's/^deb /deb-src /' \
        | "${as_root[@]}" tee "${list%.sources}.list" >/dev/null
    fi
    found=1
    break
  done
  if [ $found -eq 0 ]; then
    echo "windows-qt: no Debian mirror found in the apt sources" >&2
    exit 1
  fi
  "${as_root[@]}" apt-get update -qq
}

# The unpacked source of a package (Debian's patches applied), kept in the
# work folder for the next build.
fetch_source() {
  local package=$1 version=$2 into=$3
  if [ ! -f "$into/.unpacked" ]; then
    ensure_deb_src
    rm -rf "$into"
    mkdir -p "$into"
    (cd "$into" && apt-get source -qq "$package=$version" >"$into/.apt-get.log" 2>&1) \
      || { cat "$into/.apt-get.log" >&2; exit 1; }
    touch "$into/.unpacked"
  fi
  find "$into" -mindepth 1 -maxdepth 1 -type d | head -1
}

work=$prefix.work
mkdir -p "$work"

if [ ! -f "$prefix/orvexa-qt-complete" ]; then
  started=$(date +%s)
  rm -rf "$prefix"
  # Qt's installed toolchain loads the one it was built with by its absolute
  # path: a copy in the cache outlives this source tree.
  kept_toolchain=$prefix.toolchain.cmake
  cp "$toolchain" "$kept_toolchain"
  qt_source=$(fetch_source qt6-base "$host_qt_version" "$work/qt6-base-src")
  echo "windows-qt: building Qt $qt_upstream for Windows into $prefix (about 40 minutes on 2 cores)" >&2
  cmake -S "$qt_source" -B "$work/qt-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$kept_toolchain" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$multiarch/cmake" \
    "${qt_flags[@]}" >"$work/qt-configure.log" 2>&1 \
    || { tail -40 "$work/qt-configure.log" >&2; exit 1; }
  cmake --build "$work/qt-build" --parallel "$(nproc)"
  cmake --install "$work/qt-build" >/dev/null
  printf '%s\n' "$recipe" >"$prefix/orvexa-qt-recipe.txt"
  echo "built in $(($(date +%s) - started)) s on $(nproc) cores" >"$prefix/orvexa-qt-complete"
  echo "windows-qt: Qt built in $(($(date +%s) - started)) s" >&2
fi

plot_source=$(fetch_source qcustomplot "$plot_version" "$work/qcustomplot-src")
rm -rf "$work/qcustomplot-build" "$prefix/orvexa-plot-complete"
"$prefix/bin/qt-cmake" -S "$plot_project" -B "$work/qcustomplot-build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQCUSTOMPLOT_SOURCE="$plot_source" >"$work/qcustomplot-configure.log" 2>&1 \
  || { tail -40 "$work/qcustomplot-configure.log" >&2; exit 1; }
cmake --build "$work/qcustomplot-build" --parallel "$(nproc)"
cmake --install "$work/qcustomplot-build" >/dev/null
echo "$plot_hash" >"$prefix/orvexa-plot-complete"
echo "$prefix"
