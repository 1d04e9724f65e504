#!/usr/bin/env bash
# Installs the game into a scratch prefix, stripped, as a package build does, and starts the
# installed game from another directory, as a desktop menu would: it must find its installed
# content, show the title menu and give its window the ship's icon.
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
cmake --install "$build" --prefix "$prefix" --strip >/dev/null

app=io.github.zorblax.zorblax
files=(bin/zorblax share/zorblax/data/sprites.txt share/zorblax/data/m4.txt
  share/zorblax/art/ship0.bmp "share/applications/$app.desktop"
  "share/metainfo/$app.metainfo.xml" share/doc/zorblax/README.md share/doc/zorblax/LICENSE
  share/doc/zorblax/docs/title-2x.png)
for size in 32 48 64 128; do files+=("share/icons/hicolor/${size}x$size/apps/$app.png"); done
for file in "${files[@]}"; do
  [ -e "$prefix/$file" ] || { echo "FAIL: $file is not installed"; exit 1; }
done
for size in 32 48 64 128; do
  identify -format '%w %h' "$prefix/share/icons/hicolor/${size}x$size/apps/$app.png" |
    grep -qx "$size $size" || { echo "FAIL: the $size pixel icon has another size"; exit 1; }
done
echo "ok   the game, its content, desktop entry, metadata, icons and documents are installed"

if readelf -S "$prefix/bin/zorblax" | grep -q '\.debug_'; then
  echo "FAIL: the installed game still carries debug information"
  exit 1
fi
echo "ok   the installed game is stripped"

desktop-file-validate "$prefix/share/applications/$app.desktop"
appstreamcli validate --pedantic --no-net "$prefix/share/metainfo/$app.metainfo.xml" >/dev/null
echo "ok   the installed desktop entry and metadata validate"

# The installed developer tool finds the installed content, and refuses to work anywhere else.
[ -x "$prefix/bin/zorblax-tool" ] || { echo "FAIL: bin/zorblax-tool is not installed"; exit 1; }
"$prefix/bin/zorblax-tool" check "$prefix/share/zorblax" >/dev/null
"$prefix/bin/zorblax-tool" help replay | grep -q '^EXIT STATUS' ||
  { echo "FAIL: the installed tool has no manual page for replay"; exit 1; }
status=0
refusal=$(cd "$scratch" && "$prefix/bin/zorblax-tool" replay none.script 2>&1) || status=$?
[ "$status" -eq 2 ] && [[ "$refusal" == *"such as $prefix/share/zorblax" ]] ||
  { echo "FAIL: outside content the installed tool said ($status): $refusal"; exit 1; }
echo "ok   the installed tool checks the installed content and points at it from elsewhere"

exec 3< <(Xvfb -displayfd 1 -screen 0 640x480x24 -nolisten tcp 2>"$scratch/xvfb.log")
xvfb_pid=$!
if ! read -r display <&3; then
  echo "FAIL: Xvfb did not start; it said:"
  sed 's/^/    /' "$scratch/xvfb.log"
  exit 1
fi
export DISPLAY=:$display SDL_AUDIODRIVER=dummy

cd /
"$prefix/bin/zorblax" &
game=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^zorblax$' | head -n 1)
sleep 0.5
lit=$(import -window "$window" -depth 8 rgb:- | od -An -v -tu1 | tr -s ' ' '\n' | grep -cv '^0*$' || true)
[ "$lit" -gt 1000 ] || { echo "FAIL: started from /, the installed game shows a black screen"; exit 1; }
echo "ok   started from /, the installed game shows its title menu"

# The window carries the 64 pixel ship: width, height, then 4096 pixels.
icon=$(xprop -id "$window" -notype 32c _NET_WM_ICON)
words=$(echo "$icon" | tr -cd ',' | wc -c)
case "$icon" in
  "_NET_WM_ICON = 64, 64, "*) ;;
  *) echo "FAIL: the window has no 64 pixel icon: ${icon:0:80}"; exit 1 ;;
esac
[ "$words" -eq $((2 + 64 * 64 - 1)) ] || { echo "FAIL: the icon holds $words commas"; exit 1; }
echo "ok   the window shows the ship's icon"

xdotool keydown Escape; sleep 0.2; xdotool keyup Escape
status=0
wait "$game" || status=$?
[ "$status" -eq 0 ] || { echo "FAIL: the game exited with $status"; exit 1; }
echo "ok   Escape in the menu ends the installed game with status 0"
