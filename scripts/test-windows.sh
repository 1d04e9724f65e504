#!/usr/bin/env bash
# The Windows phase of the test run: cross-builds the game, the tool and the tests
# (scripts/build-windows.sh), runs every suite under wine with an Xvfb of its own, replays the
# same scripts on the Linux and the Windows build and compares their traces, frames and sound
# byte for byte, and tries the download as a player would: unpacked, started from another
# folder, showing its title.
#
# Usage: test-windows.sh [LINUX_BUILD_DIR]   (build/ unless told; its tool and content are
#                                             built here when missing)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
linux=${1:-build}
jobs=${JOBS:-$(nproc)}
started=$SECONDS

scripts/build-windows.sh tests
scripts/build-windows.sh zip
windows=$root/build-windows/build
dlls=$root/build-windows/deps/prefix/bin
run_windows() { "$root/scripts/windows/wine-run.sh" "$dlls" "$@"; }

# A display and a wine server of this run's own, ended with it. The server is started ahead
# and kept, so the tests' many short wine processes neither start one each nor hand one the
# test runner's pipes.
scratch=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  WINEPREFIX=$root/build-windows/wine wineserver -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
display=90
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do
  display=$((display + 1))
done
Xvfb ":$display" -screen 0 1280x1024x24 -br -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$display"
export WINEPREFIX=$root/build-windows/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=;winedbg.exe=d"
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
# A server the build left running would end a few seconds after its last program, under the
# tests' feet: it is ended first, and this run's own started to stay.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
wineserver -p
wine wineboot --init >/dev/null 2>&1 </dev/null

echo "== Windows build's tests under wine"
# Wine now and then fails to start a process when many start at once (a test that ends at once
# with no output, or CreateProcess failing with error 1359, about one run in five, never the
# same test): a failed test runs once more, and one that fails twice fails the phase. Its first
# failure stays in the output above its pass.
ctest --test-dir "$windows" -j "$jobs" --timeout 600 --output-on-failure --repeat until-pass:2
echo "Only in the Linux build, which they test: e2e.*, install.*, packaging.*, web.*, lint.*"

echo "== the same replays on Linux and on Windows"
if [ ! -x "$linux/zorblax-tool" ] || [ ! -f "$linux/content/data/sprites.txt" ]; then
  cmake --preset default >/dev/null
  cmake --build "$linux" --target zorblax-tool zorblax-content -j "$jobs"
fi
linux=$(cd "$linux" && pwd)
# The asset compiler under wine writes the same content as on Linux.
diff -r "$linux/content" "$windows/content"
failures=0
compare() {
  local what=$1
  local name=$2
  if cmp -s "$scratch/linux/$name" "$scratch/windows/$name"; then
    echo "same $what: $name"
  else
    echo "DIFFERENT $what: $name" >&2
    failures=$((failures + 1))
  fi
}
mkdir -p "$scratch/linux" "$scratch/windows"
# Each script of the README's pictures with the moment its picture is taken, and a whole game.
replays=("title 0.5" "intro 18" "banner 1.2" "play 8.8" "pause 9.5" "game_over 134.5")
for entry in "${replays[@]}" "whole_game 60"; do
  read -r name time <<<"$entry"
  script=$root/docs/scripts/$name.script
  [ "$name" = whole_game ] && script=$root/tests/scenario/whole_game.script
  for side in linux windows; do
    out=$scratch/$side
    args=(replay "$script" --trace "$out/$name.jsonl" --shot "$time:$out/$name.png"
          --audio "$out/$name.wav")
    if [ "$side" = linux ]; then
      (cd "$linux/content" && "$linux/zorblax-tool" "${args[@]}")
    else
      (cd "$windows/content" && run_windows "$windows/zorblax-tool.exe" "${args[@]}")
    fi
  done
  compare trace "$name.jsonl"
  compare frame "$name.png"
  compare sound "$name.wav"
done

echo "== the download"
zip=$root/build-windows/zorblax-windows-x86_64.zip
(cd "$scratch" && cmake -E tar xf "$zip")
game=$scratch/zorblax-windows-x86_64
for file in zorblax.exe zorblax-tool.exe SDL2.dll README.md LICENSE.txt content/data/sprites.txt; do
  [ -f "$game/$file" ] || { echo "the download lacks $file" >&2; failures=$((failures + 1)); }
done
# A windowed program, with the ship's icon (PNG images in its resources) and its version.
python3 - "$game/zorblax.exe" <<'PY' || failures=$((failures + 1))
import struct, sys
data = open(sys.argv[1], "rb").read()
pe = struct.unpack_from("<I", data, 0x3C)[0]
subsystem = struct.unpack_from("<H", data, pe + 24 + 68)[0]
problems = []
if subsystem != 2:
    problems.append(f"subsystem {subsystem}, not 2 (windowed)")
if data.count(b"\x89PNG\r\n\x1a\n") < 4:
    problems.append("no icon of four sizes")
if "Zorblax Vendrik Kest".encode("utf-16-le") not in data:
    problems.append("no version information")
for problem in problems:
    print("zorblax.exe:", problem, file=sys.stderr)
sys.exit(1 if problems else 0)
PY
# Started from another folder, as a double click in Explorer would: it finds its content beside
# itself and shows the title, which a game without content would leave black.
mkdir -p "$scratch/elsewhere"
(cd "$scratch/elsewhere" && SDL_AUDIODRIVER=dummy exec wine "$game/zorblax.exe") >/dev/null 2>&1 &
player=$!
lit=0
for _ in $(seq 30); do
  sleep 1
  import -window root "$scratch/screen.png" 2>/dev/null || continue
  lit=$(convert "$scratch/screen.png" -format '%[fx:maxima]' info: 2>/dev/null || echo 0)
  [ "$lit" != 0 ] && break
done
kill "$player" 2>/dev/null || true
wait "$player" 2>/dev/null || true
if [ "$lit" = 0 ]; then
  echo "zorblax.exe started elsewhere showed nothing" >&2
  failures=$((failures + 1))
else
  echo "zorblax.exe started from another folder shows its title"
fi

echo "== Windows phase: $((SECONDS - started)) s"
if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) of the Windows phase failed" >&2
  exit 1
fi
