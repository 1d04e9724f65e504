// Text the game drew, read back off a page. The test font's glyphs are solid boxes whose colour
// names their set and frame, so the colour of a cell tells which character was drawn there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "assets/text.h"
#include "platform/internal/pages.h"
#include "state/tables.h"
#include "support/sprite_sets.h"

// Neither grey nor black, so stars and the background never pass for a glyph.
inline constexpr uint32_t glyph_colour(int32_t set, int32_t frame) {
  return 0x800000u | (static_cast<uint32_t>(set) << 8) | static_cast<uint32_t>(frame);
}

// Glyphs of one size: 26 letters in the letter set, the digits and the colon in the digit set.
struct TestFont {
  uint32_t width = 8;
  uint32_t height = 8;

  // The letter or digit set (`set` is kLetterSet or kDigitSet) in this font.
  SpriteSet glyph_set(int32_t set) const {
    return solid_set(width, height, set == kLetterSet ? 26 : 11,
                     [set](int frame) { return glyph_colour(set, frame); });
  }

  // The character a pixel shows: a letter, a digit or the colon for a glyph's colour, ' ' for
  // black and '?' for any other colour.
  static char char_of(uint32_t pixel) {
    pixel &= 0xFFFFFFu;
    const auto frame = static_cast<int32_t>(pixel & 0xFFu);
    if (pixel == glyph_colour(kLetterSet, frame) && frame < 26) {
      return static_cast<char>('A' + frame);
    }
    if (pixel == glyph_colour(kDigitSet, frame) && frame < 11) {
      return static_cast<char>('0' + frame);
    }
    return pixel == 0 ? ' ' : '?';
  }

  // `cells` cells of text from (x, y) on a page, eight pixels a cell as the game sets text. A
  // cell reads as the glyph its top-left pixel shows when the glyph's whole box, as far as it
  // lies on the page, is that one colour, '#' when it is not, '?' where the top-left pixel is lit
  // in no glyph's colour, and ' ' where it is black.
  std::string read(int page, int x, int y, int cells) const {
    const uint32_t* pixels = page_pixels(page);
    const int w = page_width();
    const int h = page_height();
    std::string text;
    for (int cell = 0; cell < cells; ++cell) {
      const int left = x + 8 * cell;
      char c = ' ';
      if (pixels != nullptr && left >= 0 && left < w && y >= 0 && y < h) {
        const uint32_t first = pixels[static_cast<size_t>(y) * w + left] & 0xFFFFFFu;
        const char shown = char_of(first);
        if (shown == '?')
          c = '?';
        else if (shown != ' ')
          c = solid(pixels, left, y, first) ? shown : '#';
      }
      text += c;
    }
    return text;
  }

 private:
  bool solid(const uint32_t* pixels, int left, int top, uint32_t colour) const {
    const int w = page_width();
    const int h = page_height();
    for (int dy = 0; dy < static_cast<int>(height) && top + dy < h; ++dy) {
      for (int dx = 0; dx < static_cast<int>(width) && left + dx < w; ++dx) {
        const size_t i = static_cast<size_t>(top + dy) * w + left + dx;
        if ((pixels[i] & 0xFFFFFFu) != colour) return false;
      }
    }
    return true;
  }
};
