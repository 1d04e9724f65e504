// Helpers for the shell's tests: a tiny sprite font of the shared test font's glyphs, as large
// as their cells, so a page can be read back as text, and a counter of page flips that lets a
// test act between frames.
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
#include "support/page_text.h"
#include "support/sprite_sets.h"

namespace shell_test {

// Stops a run from inside the flip hook once a test has seen enough frames.
struct StopRun {};

// Glyphs of 8 x 8, as large as their cells, so a glyph's pixels fill its cell.
inline constexpr TestFont kTinyFont{8, 8};

// A catalogue of ten sets of which only the font sets have frames.
inline void fill_tiny_font(GameState& state) {
  state.sprites = empty_catalogue(kDigitSet);
  state.sprites[kLetterSet] = kTinyFont.glyph_set(kLetterSet);
  state.sprites[kDigitSet] = kTinyFont.glyph_set(kDigitSet);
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
