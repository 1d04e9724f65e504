#!/usr/bin/env bash
# Installs the Debian packages the game, its tests and its tools need, and only those that are
# missing. Uses sudo when not run as root.
#
# Usage: install-deps.sh [web]
#   (none)  everything: the game, its tests and tools, and the browser page with its tests
#   web     only what building the browser page needs (`make web`)
set -euo pipefail

native=(
  cmake ninja-build g++ clang libclang-rt-dev pkg-config
  libsdl2-dev libpng-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick python3 python3-xlib x11-utils matchbox-window-manager
  appstream desktop-file-utils clang-format
)
# The page is built with Debian's emscripten (its optimiser needs node-acorn) and tested in
# Debian's chromium, driven from Debian's python3 with python3-websocket.
web_build=(cmake ninja-build python3 emscripten node-acorn)
web_test=(chromium python3-websocket)

case "${1:-all}" in
  all) packages=("${native[@]}" "${web_build[@]}" "${web_test[@]}") ;;
  web) packages=("${web_build[@]}") ;;
  *) echo "usage: $0 [web]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
apt_get() { "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@"; }
echo "Installing: ${missing[*]}"
apt_get update -qq

# A distribution without emscripten still builds and tests the game; only the browser page and
# its tests are left out (the test run says so). Everything else must install.
unavailable=()
installable=()
for package in "${missing[@]}"; do
  if apt-cache show "$package" >/dev/null 2>&1; then
    installable+=("$package")
  else
    unavailable+=("$package")
  fi
done
is_web_package() {
  case " ${web_build[*]} ${web_test[*]} " in *" $1 "*) return 0 ;; esac
  return 1
}
for package in "${unavailable[@]}"; do
  if [ "${1:-all}" = web ] || ! is_web_package "$package"; then
    echo "$package cannot be installed here" >&2
    exit 1
  fi
done
if [ ${#unavailable[@]} -gt 0 ]; then
  echo "Not available here, so the browser page is left out: ${unavailable[*]}"
fi
[ ${#installable[@]} -eq 0 ] && exit 0
apt_get install -y -qq --no-install-recommends "${installable[@]}"
