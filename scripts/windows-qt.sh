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
# the hash taken over the recipe below (configure flags, source versions,
# compiler, toolchain); a changed recipe builds into a new folder. The file
# "orvexa-qt-complete" is written into the prefix last: a prefix without it
# is a half-finished build, removed and built again, never used.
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

case $mode in
  --prefix) echo "$prefix"; exit 0 ;;
  --check) [ -f "$prefix/orvexa-qt-complete" ]; exit ;;
  build) ;;
  *) echo "windows-qt: unknown option $mode" >&2; exit 2 ;;
esac

mkdir -p "$cache_root"
# One build at a time per cache folder; a second caller waits and reuses it.
exec 9>"$prefix.lock"
flock 9
if [ -f "$prefix/orvexa-qt-complete" ]; then
  echo "$prefix"
  exit 0
fi

started=$(date +%s)
work=$prefix.work
rm -rf "$prefix"
mkdir -p "$work"
# Qt's installed toolchain loads the one it was built with by its absolute
# path: a copy in the cache outlives this source tree.
kept_toolchain=$prefix.toolchain.cmake
cp "$toolchain" "$kept_toolchain"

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
      # deb822: copy each stanza of Debian's archive as deb-src.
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

fetch_source() {
  local package=$1 version=$2 into=$3
  if [ ! -f "$into/.unpacked" ]; then
    rm -rf "$into"
    mkdir -p "$into"
    (cd "$into" && apt-get source -qq "$package=$version" >/dev/null)
    touch "$into/.unpacked"
  fi
  find "$into" -mindepth 1 -maxdepth 1 -type d | head -1
}

for tool in x86_64-w64-mingw32-g++-posix ninja dpkg-source; do
  if ! command -v "$tool" >/dev/null; then
    echo "windows-qt: $tool is missing (scripts/install-deps.sh test)" >&2
    exit 2
  fi
done

ensure_deb_src
qt_source=$(fetch_source qt6-base "$host_qt_version" "$work/qt6-base-src")
plot_source=$(fetch_source qcustomplot "$plot_version" "$work/qcustomplot-src")

echo "windows-qt: building Qt $qt_upstream for Windows into $prefix" >&2
cmake -S "$qt_source" -B "$work/qt-build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$kept_toolchain" \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$multiarch/cmake" \
  "${qt_flags[@]}" >"$work/qt-configure.log" 2>&1 \
  || { tail -40 "$work/qt-configure.log" >&2; exit 1; }
cmake --build "$work/qt-build" --parallel "$(nproc)"
cmake --install "$work/qt-build" >/dev/null

# The plotting library as a DLL, built by the Qt just installed; Debian's
# patches are already applied by apt-get source.
mkdir -p "$work/qcustomplot-project"
cat >"$work/qcustomplot-project/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(qcustomplot LANGUAGES CXX)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport)
set(CMAKE_AUTOMOC ON)
add_library(qcustomplot-qt6 SHARED "$plot_source/qcustomplot.cpp" "$plot_source/qcustomplot.h")
target_compile_definitions(qcustomplot-qt6 PRIVATE QCUSTOMPLOT_COMPILE_LIBRARY)
target_link_libraries(qcustomplot-qt6 PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport)
install(TARGETS qcustomplot-qt6 RUNTIME DESTINATION bin LIBRARY DESTINATION lib ARCHIVE DESTINATION lib)
install(FILES "$plot_source/qcustomplot.h" DESTINATION include)
EOF
rm -rf "$work/qcustomplot-build"
"$prefix/bin/qt-cmake" -S "$work/qcustomplot-project" -B "$work/qcustomplot-build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" >"$work/qcustomplot-configure.log" 2>&1 \
  || { tail -40 "$work/qcustomplot-configure.log" >&2; exit 1; }
cmake --build "$work/qcustomplot-build" --parallel "$(nproc)"
cmake --install "$work/qcustomplot-build" >/dev/null

printf '%s\n' "$recipe" >"$prefix/orvexa-qt-recipe.txt"
echo "built in $(($(date +%s) - started)) s on $(nproc) cores" >"$prefix/orvexa-qt-complete"
echo "windows-qt: done in $(($(date +%s) - started)) s" >&2
echo "$prefix"
