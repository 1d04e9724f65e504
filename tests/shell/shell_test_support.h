// Helpers for the shell's tests: a tiny sprite font whose glyphs are solid cells of a colour
// that names the character, so a page can be read back as text, and a counter of page flips
// that lets a test act between frames.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "assets/sprites.h"
#include "assets/text.h"
#include "platform/internal/pages.h"
#include "platform/platform.h"
#include "platform/script/script_platform.h"
#include "state/game_state.h"
#include "support/sprite_sets.h"

namespace shell_test {

// Stops a run from inside the flip hook once a test has seen enough frames.
struct StopRun {};

inline constexpr uint32_t kLetterColour = 0x004000;
inline constexpr uint32_t kDigitColour = 0x008000;

// 8 x 8 glyphs, frame f all of colour + f + 1.
inline SpriteSet glyph_set(int frames, uint32_t colour) {
  return solid_set(8, 8, frames,
                   [colour](int frame) { return colour + static_cast<uint32_t>(frame) + 1; });
}

// A catalogue of ten sets of which only the font sets have frames.
inline void fill_tiny_font(GameState& state) {
  state.sprites = empty_catalogue(kDigitSet);
  state.sprites[kLetterSet] = glyph_set(26, kLetterColour);
  state.sprites[kDigitSet] = glyph_set(11, kDigitColour);
}

// The character a tiny-font colour stands for: ' ' for black, '?' for anything else.
inline char glyph_of(uint32_t colour) {
  colour &= 0xFFFFFF;
  if (colour == 0) return ' ';
  if (colour > kLetterColour && colour <= kLetterColour + 26) {
    return static_cast<char>('A' + colour - kLetterColour - 1);
  }
  if (colour > kDigitColour && colour <= kDigitColour + 11) {
    return static_cast<char>('0' + colour - kDigitColour - 1);
  }
  return '?';
}

// Reads `cells` cells of tiny-font text at (x, y) of a page; a cell that is not one solid
// colour reads '#'.
inline std::string read_text(int page, int x, int y, int cells) {
  const uint32_t* pixels = page_pixels(page);
  const int w = page_width();
  std::string text;
  for (int cell = 0; cell < cells; ++cell) {
    const int left = x + 8 * cell;
    const uint32_t first = pixels[y * w + left];
    bool solid = true;
    for (int dy = 0; dy < 8; ++dy) {
      for (int dx = 0; dx < 8; ++dx) solid = solid && pixels[(y + dy) * w + left + dx] == first;
    }
    text += solid ? glyph_of(first) : '#';
  }
  return text;
}

// How a text looks in the tiny font: capitals, and a blank for every character without a glyph.
inline std::string as_drawn(std::string_view text) {
  std::string drawn;
  for (char c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const bool has_glyph = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= ':');
    drawn += has_glyph ? c : ' ';
  }
  return drawn;
}

inline int count_lit_pixels(int page) {
  const uint32_t* pixels = page_pixels(page);
  int lit = 0;
  for (int i = 0; i < page_width() * page_height(); ++i) lit += (pixels[i] & 0xFFFFFF) != 0;
  return lit;
}

// Counts flips and hands each one to the test, which may change the input for the next frame
// or throw StopRun.
class FlipCounter {
 public:
  FlipCounter() {
    set_flip_hook([this] {
      ++flips_;
      if (on_flip) on_flip(flips_);
    });
  }
  ~FlipCounter() { set_flip_hook(nullptr); }
  FlipCounter(const FlipCounter&) = delete;
  FlipCounter& operator=(const FlipCounter&) = delete;

  int flips() const { return flips_; }
  std::function<void(int flip)> on_flip;

 private:
  int flips_ = 0;
};

}  // namespace shell_test
