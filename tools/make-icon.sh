#!/usr/bin/env bash
# Makes the desktop icon from the game's own ship frame: twice its size, centred on a
# transparent 32 x 32 square. Run after the content is built: tools/make-icon.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
convert "$build/content/art/ship0.bmp" -transparent '#FF00FF' -sample 200% \
  -background none -gravity center -extent 32x32 packaging/zorblax.png
