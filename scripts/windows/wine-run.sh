#!/usr/bin/env bash
# Runs a Windows program of the cross build under wine: the build's emulator for the asset
# compiler, the test discovery and the tests. The first argument is the folder that holds the
# DLLs the program needs (SDL2.dll); the wine prefix is the build's own, so nothing of the
# user's ~/.wine is touched, and wine's own chatter stays off unless WINEDEBUG asks for it.
set -euo pipefail
dlls=$1
shift
export WINEDEBUG=${WINEDEBUG:--all}
# No .NET or web-browser engine: nothing here needs them, and wine would offer to download them.
# No debugger either: a program that crashes ends at once, where wine's would stop and wait
# with a window of its own on the display.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree=;mshtml=;winedbg.exe=d}
export WINEPREFIX=${ZORBLAX_WINEPREFIX:-$(cd "$(dirname "$0")/../.." && pwd)/build-windows/wine}
# Wine sees the root file system as drive Z:.
export WINEPATH="Z:${dlls//\//\\}"
exec wine "$@"
