// The sprite font: which frame of which set each byte draws, that blank cells keep their place
// and leave the page alone, and that the sets' animation never changes the glyphs.
#include "assets/text.h"

#include <gtest/gtest.h>

#include "asset_fixture.h"
#include "platform/internal/pages.h"
#include "platform/script/script_platform.h"
#include "state/game_state.h"
#include "support/sprite_sets.h"

namespace {

// Draws strings through draw_text onto a 320 by 240 page and reads the pixels back. Each glyph is
// a single pixel whose colour encodes its set and frame, so the pixel at a cell's left edge tells
// which glyph was drawn. The fixture gives each test a fresh catalogue and a page filled with the
// background. Tests that compare two drawings wipe the page in between, or leftovers of the first
// would hide a glyph missing from the second.
constexpr uint32_t kBackground = 0x404040;

uint32_t letter_colour(uint32_t frame) {
  return 0x100000 + frame;
}
uint32_t digit_colour(uint32_t frame) {
  return 0x200000 + frame;
}

// Sets 1 to 10, of which 9 holds 26 one-pixel letters and 10 holds 11 digits and the colon,
// each of its own colour so the page shows which glyph went where.
std::vector<SpriteSet> font_sets() {
  std::vector<SpriteSet> sets;
  for (int i = 1; i <= 10; ++i) {
    std::vector<std::vector<uint32_t>> frames;
    // Digit frames 0 to 9 are the digits and frame 10 is the colon.
    const int count = i == kLetterSet ? 26 : i == kDigitSet ? 11 : 1;
    for (int k = 0; k < count; ++k) {
      const auto frame = static_cast<uint32_t>(k);
      frames.push_back({i == kDigitSet ? digit_colour(frame) : letter_colour(frame)});
    }
    sets.push_back(image_set(1, 1, frames));
  }
  return sets;
}

class Font : public testing::Test {
 protected:
  void SetUp() override {
    reset_script_platform(Script{});
    open_screen(320, 240, 32, 2, 0);
    state_.sprites = make_catalogue(font_sets());
    // Must follow open_screen, which sets up the page being filled.
    fill_box(0, 0, 319, 239, kBackground);
  }

  // Unchecked: x and y must lie on the page.
  uint32_t pixel_at(int x, int y) { return work_pixels()[y * page_width() + x]; }
  std::vector<uint32_t> page() {
    return std::vector<uint32_t>(
        work_pixels(), work_pixels() + static_cast<ptrdiff_t>(page_width()) * page_height());
  }

  GameState state_;
};

TEST_F(Font, LivesLineMapsLettersDigitsAndBlanks) {
  draw_text("Lives: 3", 100, 50, state_);
  const uint32_t expected[] = {letter_colour('L' - 'A'),
                               letter_colour('I' - 'A'),
                               letter_colour('V' - 'A'),
                               letter_colour('E' - 'A'),
                               letter_colour('S' - 'A'),
                               digit_colour(10),
                               kBackground,
                               digit_colour(3)};
  // Cells are 8 pixels apart, so the space is cell 6 at x = 148 and keeps the background.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(pixel_at(100 + 8 * i, 50), expected[i]) << "cell " << i;
  EXPECT_EQ(pixel_at(156, 50), digit_colour(3)) << "the digit lands at x + 56";
}

TEST_F(Font, CaseDoesNotMatter) {
  draw_text("Level Cleared", 0, 0, state_);
  const std::vector<uint32_t> mixed = page();
  fill_box(0, 0, 319, 239, kBackground);
  draw_text("LEVEL CLEARED", 0, 0, state_);
  EXPECT_EQ(page(), mixed);
  EXPECT_EQ(pixel_at(0, 0), letter_colour('L' - 'A'));
  EXPECT_EQ(pixel_at(8 * 12, 0), letter_colour('D' - 'A'));
}

TEST_F(Font, OtherBytesLeaveBlankCells) {
  const std::vector<uint32_t> untouched = page();
  draw_text("", 0, 0, state_);
  // The explicit length carries the final zero byte into the string. Several of the others sit
  // just outside the drawn ranges, such as '/' before '0' and '[' after 'Z'.
  draw_text(std::string("!. ;/@[`{~\x7f\x80\xff\0", 14), 0, 0, state_);
  EXPECT_EQ(page(), untouched);

  draw_text("a!z.9", 0, 10, state_);
  EXPECT_EQ(pixel_at(0, 10), letter_colour(0));
  EXPECT_EQ(pixel_at(8, 10), kBackground);
  EXPECT_EQ(pixel_at(16, 10), letter_colour(25));
  EXPECT_EQ(pixel_at(24, 10), kBackground);
  EXPECT_EQ(pixel_at(32, 10), digit_colour(9));
}

TEST_F(Font, AnimationFramesPlayNoPart) {
  draw_text("az09:", 0, 0, state_);
  const std::vector<uint32_t> still = page();
  // Both values are valid frames, so a draw that used them would show other glyphs.
  state_.sprites[kLetterSet].frame = 7;
  state_.sprites[kDigitSet].frame = 4;
  fill_box(0, 0, 319, 239, kBackground);
  draw_text("az09:", 0, 0, state_);
  EXPECT_EQ(page(), still);
}

TEST_F(Font, TextPartlyOffThePage) {
  draw_text("Lives", -16, 0, state_);
  EXPECT_EQ(pixel_at(0, 0), letter_colour('V' - 'A'));
  draw_text("AB", 312, -1, state_);
  // Unclipped, the B at (320, -1) would land on index -320 + 320 = 0, this very pixel.
  EXPECT_EQ(page()[0], letter_colour('V' - 'A'));
  draw_text("AB", 312, 239, state_);
  EXPECT_EQ(pixel_at(312, 239), letter_colour(0));
  // Far along the line the cells lie beyond any page; drawing them must not wrap around.
  draw_text(std::string(300, 'A'), INT32_MAX - 1000, 5, state_);
  // Cell 125 starts exactly at INT32_MAX, so later ones exceed 32 bits.
  EXPECT_EQ(pixel_at(0, 5), kBackground);
}

TEST_F(Font, MissingFontSetsDrawNothing) {
  std::vector<SpriteSet> sets = font_sets();
  // Drops set 10, the digits.
  sets.resize(9);
  // Index 8 is set 9, now holding only the A, so Z has no frame.
  sets[8] = image_set(1, 1, {{letter_colour(0)}});
  state_.sprites = make_catalogue(std::move(sets));
  const std::vector<uint32_t> before = page();
  draw_text("Z3", 0, 0, state_);
  EXPECT_EQ(page(), before);
  // Shows that the frame still present draws.
  draw_text("A", 0, 0, state_);
  EXPECT_EQ(pixel_at(0, 0), letter_colour(0));
}

}  // namespace
