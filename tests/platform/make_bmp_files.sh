#!/usr/bin/env bash
# Writes the BMP files the reader is tested against, with ImageMagick: BMP3 files at 1, 4, 8,
# 24 and 32 bits per pixel at widths that give every row padding, each beside its picture as
# raw RGB (top row first) decoded by ImageMagick itself, so the reference never comes from our
# own reader; and a few files of kinds the game refuses. INDEX lists the readable files as
# "NAME WIDTH HEIGHT BITS".
set -euo pipefail

out=${1:?usage: make_bmp_files.sh OUTDIR}
if command -v magick >/dev/null; then im=(magick); else im=(convert); fi
mkdir -p "$out"
cd "$out"
: >INDEX.part

bits_of() { od -An -tu2 -j28 -N2 "$1" | tr -d ' '; }

# name width height bits colours: a seeded plasma, quantised to that many colours when
# paletted, written uncompressed.
readable() {
  local name=$1 width=$2 height=$3 bits=$4 colours=$5
  local source=("${im[@]}" -seed "$width$height$bits" -size "${width}x${height}" plasma:)
  case $bits in
    1 | 4 | 8) "${source[@]}" -dither None -colors "$colours" -compress none "BMP3:$name.bmp" ;;
    24) "${source[@]}" -type truecolor -compress none "BMP3:$name.bmp" ;;
    # A fourth byte that changes across the picture, which must not leak into the colours.
    32) "${source[@]}" -alpha set -channel A -fx 'i/w' +channel -define bmp3:alpha=true \
          -compress none "BMP3:$name.bmp" ;;
  esac
  if [ "$(bits_of "$name.bmp")" != "$bits" ]; then
    echo "make_bmp_files.sh: $name.bmp came out at $(bits_of "$name.bmp") bits, not $bits" >&2
    exit 1
  fi
  "${im[@]}" "$name.bmp" -depth 8 "rgb:$name.rgb"
  echo "$name $width $height $bits" >>INDEX.part
}

# 1 bit: rows of 1 to 33 pixels are 4 or 8 bytes, so these widths give every padding class.
for width in 1 7 8 9 24 31 32 33; do readable "pal1_w$width" "$width" 3 1 2; done
# 4 bits: two pixels a byte.
for width in 1 2 3 5 7 8 9; do readable "pal4_w$width" "$width" 4 4 9; done
readable pal4_full 16 3 4 16
# 8 bits: tall enough that the picture holds more than 16 colours.
for width in 1 2 3 4 5; do readable "pal8_w$width" "$width" 40 8 20; done
readable pal8_full 32 16 8 256
# 24 and 32 bits.
for width in 1 2 3 4 5; do readable "rgb24_w$width" "$width" 3 24 0; done
readable rgb24_big 127 64 24 0
for width in 1 2 3; do readable "rgb32_w$width" "$width" 2 32 0; done

# Kinds the game refuses: a run-length coded file, 16 bits with a larger header, a V5 header.
"${im[@]}" -seed 1 -size 13x11 plasma: -colors 20 -compress RLE BMP3:refused_rle8.bmp
"${im[@]}" -seed 2 -size 13x11 plasma: -define bmp:subtype=RGB565 BMP:refused_rgb565.bmp
"${im[@]}" -seed 3 -size 13x11 plasma: -alpha set -define bmp:format=bmp4 BMP:refused_v5.bmp

mv INDEX.part INDEX
