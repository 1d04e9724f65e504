#!/usr/bin/env bash
# Builds the Windows download on Debian: build-windows/zorblax-windows-x86_64.zip.
#
# SDL2, zlib, libpng and GoogleTest come from Debian's own source packages (apt-get source,
# checked against the archive's signed index as any apt download is) and are cross-built with
# mingw-w64 into build-windows/deps/prefix. Each is built once: a later run finds its stamp and
# only rebuilds the game. Debian's sources are read through a private source list, so this
# works on a machine whose apt has no deb-src lines and changes nothing of apt's own set-up.
#
# Usage: build-windows.sh [zip|tests]
#   zip    the game, the tool and the download (the default; `make windows`)
#   tests  the same build with the tests as well (the Windows phase of `make test`)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

what=${1:-zip}
case "$what" in
  zip) tests=OFF ;;
  tests) tests=ON ;;
  *) echo "usage: $0 [zip|tests]" >&2; exit 2 ;;
esac

jobs=${JOBS:-$(nproc)}
build=$root/build-windows
deps=$build/deps
prefix=$deps/prefix
toolchain=$root/cmake/mingw-w64-x86_64.cmake
mkdir -p "$deps"

# The Debian source packages, and the folder each unpacks into.
packages=(libsdl2 zlib libpng1.6 googletest)

# A private copy of the system's entries for Debian's own archive (signed with Debian's archive
# keyring, or at a .../debian or .../debian-security address) as deb-src entries, and apt state
# of its own. Other repositories the machine may use are left out: the sources come from
# Debian's archive only.
apt_source() {
  local apt="$deps/apt"
  mkdir -p "$apt/sources" "$apt/lists/partial" "$apt/cache/archives/partial"
  local debian='/debian(-security)?/?([[:space:]]|$)'
  local list
  for list in /etc/apt/sources.list.d/*.sources; do
    [ -f "$list" ] || continue
    awk -v debian="URIs:[^\n]*$debian" 'BEGIN { RS = ""; ORS = "\n\n" }
      $0 ~ /debian-archive-keyring/ || $0 ~ debian { sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
      "$list" >"$apt/sources/$(basename "$list")"
  done
  if [ -f /etc/apt/sources.list ]; then
    awk -v debian="$debian" '$1 == "deb" && $0 ~ debian { sub(/^deb /, "deb-src "); print }' \
      /etc/apt/sources.list >"$apt/sources/sources.list.list"
  fi
  apt-get -o Dir::Etc::SourceParts="$apt/sources" -o Dir::Etc::SourceList=/dev/null \
    -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" \
    -o Debug::NoLocking=1 -o APT::Sandbox::User=root "$@"
}

fetch_sources() {
  local missing=()
  local package
  for package in "${packages[@]}"; do
    ls "$deps"/src/"${package}"_*.dsc >/dev/null 2>&1 || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "== Debian sources: ${missing[*]}"
  apt_source update -qq
  mkdir -p "$deps/src"
  (cd "$deps/src" && apt_source source --download-only -qq "${missing[@]}")
}

# Unpacks a source package (with Debian's patches applied) and prints its folder. apt checked
# every file against the archive's signed index as it fetched it; dpkg-source checks the
# tarballs against the .dsc again (the .dsc's own signature needs debian-keyring, which is not
# needed for that).
unpack() {
  local package=$1
  local dsc
  dsc=$(ls "$deps"/src/"${package}"_*.dsc | head -n 1)
  local folder=$deps/unpacked/$package
  if [ ! -d "$folder" ]; then
    mkdir -p "$deps/unpacked"
    dpkg-source -q -x "$dsc" "$folder.tmp" >/dev/null 2>&1 ||
      { echo "could not unpack $dsc" >&2; exit 1; }
    mv "$folder.tmp" "$folder"
  fi
  echo "$folder"
}

# Runs a step with its output in a log, shown only when the step fails.
quietly() {
  local log=$deps/last-step.log
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    echo "failed: $*" >&2
    exit 1
  fi
}

# Configures, builds and installs one CMake project into the prefix, once.
build_dependency() {
  local package=$1
  shift
  [ -f "$deps/$package.done" ] && return 0
  echo "== cross-building $package"
  local source
  source=$(unpack "$package")
  rm -rf "$deps/build/$package"
  quietly cmake -S "$source" -B "$deps/build/$package" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DZORBLAX_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
  quietly cmake --build "$deps/build/$package" -j "$jobs"
  quietly cmake --install "$deps/build/$package"
  touch "$deps/$package.done"
}

fetch_sources
build_dependency libsdl2 -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=OFF
# Debian's zlib source has no win32/zlib1.rc, which its DLL needs: only the static library is
# built, and libpng links it in.
build_zlib() {
  [ -f "$deps/zlib.done" ] && return 0
  echo "== cross-building zlib"
  local source
  source=$(unpack zlib)
  rm -rf "$deps/build/zlib"
  quietly cmake -S "$source" -B "$deps/build/zlib" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DZORBLAX_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release
  quietly cmake --build "$deps/build/zlib" --target zlibstatic -j "$jobs"
  mkdir -p "$prefix/include" "$prefix/lib"
  cp "$source/zlib.h" "$deps/build/zlib/zconf.h" "$prefix/include/"
  cp "$deps/build/zlib/libzlibstatic.a" "$prefix/lib/libz.a"
  touch "$deps/zlib.done"
}
build_zlib
build_dependency libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
if [ "$tests" = ON ]; then
  build_dependency googletest -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF
fi

# Wine makes its Windows folder (the build's own, build-windows/wine) on first use: made here,
# quietly, rather than with its chatter in the middle of the build's first asset compiler run.
# Its .NET and web-browser engines are left out, so it never stops to offer to download them,
# and so is its debugger, so a program that crashes ends the build rather than waiting.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winedbg.exe=d"
if [ ! -d "$build/wine" ]; then
  WINEPREFIX="$build/wine" WINEDEBUG=-all wineboot --init >/dev/null 2>&1 </dev/null || true
fi

# The game. A tree that already holds the tests keeps them (as `make play` does on Linux).
game=$build/build
if [ "$tests" = ON ] || [ ! -f "$game/CMakeCache.txt" ]; then
  cmake --preset windows -DZORBLAX_TESTS="$tests" -DZORBLAX_WINDOWS_PREFIX="$prefix" >/dev/null
fi
echo "== cross-building the game"
cmake --build "$game" -j "$jobs"
[ "$what" = zip ] || exit 0

# The download: the game, the tool, SDL2.dll, the content beside them (where the game looks
# first), the README and the licence, in one folder of the zip's name. The programs are
# stripped of their debugging information.
name=zorblax-windows-x86_64
stage=$build/$name
rm -rf "$stage" "$build/$name.zip"
mkdir -p "$stage/content"
for program in zorblax.exe zorblax-tool.exe; do
  x86_64-w64-mingw32-strip -o "$stage/$program" "$game/$program"
done
cp "$prefix/bin/SDL2.dll" "$stage/"
cp -r "$game/content/art" "$game/content/data" "$game/content/sound" "$stage/content/"
cp README.md "$stage/README.md"
cp LICENSE "$stage/LICENSE.txt"
(cd "$build" && cmake -E tar cf "$name.zip" --format=zip "$name")
echo "== $build/$name.zip"
