#!/usr/bin/env bash
# Installs the game into a scratch prefix and starts the installed game from another directory,
# as a desktop menu would: it must find its installed content and show the title menu.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/zorblax share/zorblax/data/sprites.txt share/zorblax/data/m4.txt \
  share/zorblax/art/ship0.bmp share/applications/zorblax.desktop \
  share/metainfo/io.github.zorblax.Zorblax.metainfo.xml \
  share/icons/hicolor/32x32/apps/zorblax.png; do
  [ -e "$prefix/$file" ] || { echo "FAIL: $file is not installed"; exit 1; }
done
echo "ok   the game, its content, desktop entry, metadata and icon are installed"

desktop-file-validate "$prefix/share/applications/zorblax.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/io.github.zorblax.Zorblax.metainfo.xml" >/dev/null
echo "ok   the installed desktop entry and metadata validate"

exec 3< <(Xvfb -displayfd 1 -screen 0 640x480x24 -nolisten tcp 2>/dev/null)
xvfb_pid=$!
read -r display <&3
export DISPLAY=:$display SDL_AUDIODRIVER=dummy

cd /
"$prefix/bin/zorblax" &
game=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^zorblax$' | head -n 1)
sleep 0.5
lit=$(import -window "$window" -depth 8 rgb:- | od -An -v -tu1 | tr -s ' ' '\n' | grep -cv '^0*$' || true)
[ "$lit" -gt 1000 ] || { echo "FAIL: started from /, the installed game shows a black screen"; exit 1; }
echo "ok   started from /, the installed game shows its title menu"

xdotool keydown Escape; sleep 0.2; xdotool keyup Escape
status=0
wait "$game" || status=$?
[ "$status" -eq 0 ] || { echo "FAIL: the game exited with $status"; exit 1; }
echo "ok   Escape in the menu ends the installed game with status 0"
