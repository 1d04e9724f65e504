#!/usr/bin/env bash
# Installs the Debian packages a task needs, and only those that are missing. Uses sudo when not
# run as root.
#
# Usage: install-deps.sh [play|test|web|audit|windows]
#   play     building and running the game, with its asset compiler and content check
#            (`make play`)
#   test     everything (the default): the tests, sanitizers, fuzzing and benchmarks, the
#            browser page with its tests, and the Windows build with its tests (`make test`)
#   web      only what building the browser page needs (`make web`)
#   audit    the browser page and what its audit runs on: chromium, and npm for Lighthouse
#            (`make audit-web`)
#   windows  building the Windows download on this machine (`make windows`)
set -euo pipefail

# The game, the asset compiler, the content and the developer tool that checks it.
play_packages=(
  cmake ninja-build g++
  libsdl2-dev
  libpng-dev
)

# Everything else the native tests use, on top of the play set; one group a line.
test_packages=(
  "${play_packages[@]}"
  clang libclang-rt-dev                   # the fuzz build
  libgtest-dev libgmock-dev               # unit and scenario tests
  libbenchmark-dev                        # bench/
  imagemagick                             # BMP test files, reference frames, window captures
  xvfb xauth xdotool x11-utils            # the real window under Xvfb
  python3 python3-xlib                    # driving that window
  matchbox-window-manager                 # full screen needs a window manager
  appstream desktop-file-utils            # the packaging validators
  clang-format clang-tidy                 # the format and clang-tidy checks (tests/lint.cmake)
)

# The page is built with Debian's emscripten (its optimiser needs node-acorn) and tested in
# Debian's chromium, Firefox ESR and WebKitGTK, driven from Debian's python3 with
# python3-websocket (chromium's DevTools, Firefox's WebDriver BiDi) and WebKitWebDriver; the
# two last run in a window under Xvfb with a window manager, Firefox with xdotool's input (all
# three in the test set above). Chromium runs its pages in a sandbox, which for a user who is
# not root needs its setuid helper (a package it only recommends); root runs it without.
web_build=(cmake ninja-build python3 emscripten node-acorn)
web_test=(chromium chromium-sandbox python3-websocket firefox-esr webkit2gtk-driver)
# The publisher's audit: Lighthouse from npm, run on node and Debian's chromium. A machine whose
# node came with its own npm keeps that one (Debian's npm would not install beside it).
web_audit=(chromium chromium-sandbox)
command -v npm >/dev/null 2>&1 || web_audit+=(npm)

# The Windows download is cross-built with mingw-w64 from Debian's own source packages
# (dpkg-source unpacks them); its programs, the asset compiler among them, run under wine.
windows_build=(cmake ninja-build g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
               binutils-mingw-w64-x86-64 dpkg-dev wine wine64)
# Its tests also want a display, the Linux build to compare with, and ImageMagick to look at
# the game's window; the test set has those.

task=${1:-test}
case "$task" in
  play) packages=("${play_packages[@]}") ;;
  test) packages=("${test_packages[@]}" "${web_build[@]}" "${web_test[@]}" "${windows_build[@]}") ;;
  web) packages=("${web_build[@]}") ;;
  audit) packages=("${web_build[@]}" "${web_audit[@]}") ;;
  windows) packages=("${windows_build[@]}") ;;
  *) echo "usage: $0 [play|test|web|audit|windows]" >&2; exit 2 ;;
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
# Another installer may hold the package lock for a while; wait for it rather than fail.
apt_get() {
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"
}
echo "Installing with apt-get: ${missing[*]} (and what they need)"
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
  if [ "$task" = web ] || [ "$task" = audit ] || ! is_web_package "$package"; then
    echo "$package cannot be installed here" >&2
    exit 1
  fi
done
if [ ${#unavailable[@]} -gt 0 ]; then
  echo "Not available here, so the browser page is left out: ${unavailable[*]}"
fi
[ ${#installable[@]} -eq 0 ] && exit 0
# apt and dpkg report every package they unpack and set up: that goes to a log, shown only when
# the install fails.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! apt_get install -y -qq --no-install-recommends "${installable[@]}" >"$log" 2>&1; then
  cat "$log" >&2
  echo "apt-get could not install: ${installable[*]}" >&2
  exit 1
fi
set_up=$(grep -c '^Setting up ' "$log" || true)
echo "Installed ${installable[*]}: $set_up package$([ "$set_up" = 1 ] || echo s) set up in all"
