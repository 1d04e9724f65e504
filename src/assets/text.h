// The sprite font: letters from set 9, digits and the colon from set 10, one 8-pixel cell per
// byte, every other byte a blank cell.
#pragma once

#include <cstdint>
#include <string_view>

struct GameState;

inline constexpr int32_t kLetterSet = 9;
inline constexpr int32_t kDigitSet = 10;
inline constexpr int32_t kCellWidth = 8;
// The font's frames: A to Z in the letter set, 0 to 9 and the colon in the digit set.
inline constexpr int32_t kLetterFrames = 'Z' - 'A' + 1;
inline constexpr int32_t kDigitFrames = ':' - '0' + 1;

// Where a byte's glyph lives: the set and the glyph's own frame in it. Letters of either case
// and digits and the colon have one; every other byte is a blank cell, set -1.
struct Glyph {
  int32_t set = -1;
  int32_t frame = 0;
};

constexpr Glyph font_glyph(unsigned char c) {
  if (c >= 'a' && c < 'a' + kLetterFrames) return {kLetterSet, c - 'a'};
  if (c >= 'A' && c < 'A' + kLetterFrames) return {kLetterSet, c - 'A'};
  if (c >= '0' && c < '0' + kDigitFrames) return {kDigitSet, c - '0'};
  return {};
}

void draw_text(std::string_view text, int32_t x, int32_t y, GameState& state);
