#!/usr/bin/env bash
# Draws the README's screenshots anew: every script under docs/scripts/ (and, for the ending, the
# scenario bot's whole game) is replayed through the whole game on the scripted platform, in the
# built content directory, and one frame of each is saved as docs/NAME.png, with a doubled copy
# docs/NAME-2x.png for the README.
#
# usage: tools/make-screenshots.sh [BUILD_DIR]    (default: build/; nothing is built here)
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-build}
build=$(cd "$build" 2>/dev/null && pwd) || {
  echo "make-screenshots: no build directory '${1:-build}'" >&2
  exit 2
}
tool="$build/zorblax-tool"
content="$build/content"
scripts="$repo/docs/scripts"
docs="$repo/docs"

if [[ ! -x "$tool" || ! -f "$content/data/sprites.txt" ]]; then
  echo "make-screenshots: $build holds no built zorblax-tool and content; build it first" >&2
  exit 2
fi
if ! command -v convert >/dev/null; then
  echo "make-screenshots: ImageMagick's convert is needed for the doubled copies" >&2
  exit 2
fi

# Script name and the virtual second to take its frame at. The times come from each run's
# trace (zorblax-tool replay SCRIPT --trace FILE): a shot whose time falls in a wait that draws
# nothing (the banner, the pause, the game-over screen) is taken when the script ends.
shots=(
  "title 0.5"
  "intro 18"
  "banner 1.2"
  "play 8.8"
  "pause 9.5"
  "game_over 134.5"
)

# The ending needs all five levels cleared, which only the scenario bot's recorded game does.
# Its story starts at the first flip of level 6 and stands mid-screen 19 s later; the time is
# read from the trace, so a fresh recording of the game still gives the same picture.
whole_game="$repo/tests/scenario/whole_game.script"
if [[ -s "$whole_game" ]]; then
  trace=$(mktemp)
  trap 'rm -f "$trace"' EXIT
  (cd "$content" && "$tool" replay "$whole_game" --trace "$trace")
  ending=$(sed -n '/^{"t":[0-9.]*,"level":6,/{s/^{"t":\([0-9.]*\),.*/\1/p;q;}' "$trace")
  if [[ -z "$ending" ]]; then
    echo "make-screenshots: $whole_game never reaches the ending" >&2
    exit 1
  fi
  shots+=("ending $(awk -v t="$ending" 'BEGIN { printf "%.3f", t + 19 }')")
else
  echo "make-screenshots: no tests/scenario/whole_game.script, so no ending picture" >&2
fi

for entry in "${shots[@]}"; do
  read -r name time <<<"$entry"
  script="$scripts/$name.script"
  [[ "$name" == ending ]] && script="$whole_game"
  out="$docs/$name.png"
  (cd "$content" && "$tool" replay "$script" --shot "$time:$out")
  # Sampling keeps the pixels square and sharp (smoothing would blur the sprite font); no
  # date chunks, so an unchanged picture gives an unchanged file.
  convert "$out" -sample 200% -strip -define png:exclude-chunks=date,time "$docs/$name-2x.png"
  echo "docs/$name.png"
done
