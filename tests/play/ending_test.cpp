// The ending story: nine centred lines scrolling up at 10 pixels a second until the last has
// left the top, about 37 s, or until Escape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "play/ending.h"

namespace play_test {
namespace {

class EndingTest : public PlayTest {};

constexpr const char* kLastLine = "IT LOOKS LIKE THE BATTLE ISNT OVER YET";

constexpr const char* kFirstLine = "AS THE FINAL RUINS GO FLYING OFF INTO";
constexpr int kOffScreen = 1000;

// The top row of a line of text starting at x on the visible page, or kOffScreen when it is
// not wholly on the screen.
int row_of(int x, const std::string& line) {
  for (int y = 0; y < 240; ++y) {
    if (visible_text(x, y, static_cast<int>(line.size())) == line) return y;
  }
  return kOffScreen;
}

int last_line_row() {
  return row_of(8, kLastLine);
}

TEST_F(EndingTest, ScrollsByInAbout37Seconds) {
  start_run(Timeline().finish(60));
  const double start = script_time();
  int frames = 0;
  int checked = 0;
  set_flip_hook([&] {
    ++frames;
    if (frames % 200 != 0) return;
    const double elapsed = script_time() - start;
    // The story starts just below the screen: the last line, 120 below the first.
    // Steps come a frame more than 0.1 s apart, so a little under 10 px/s.
    const double fastest = 240 + 120 - 10 * elapsed;
    const double slowest = 240 + 120 - 9.5 * elapsed;
    if (fastest < 2 || slowest > 230) return;
    ++checked;
    const int row = last_line_row();
    EXPECT_GE(row, fastest - 1) << "after " << elapsed << " s";
    EXPECT_LE(row, slowest + 1) << "after " << elapsed << " s";
    // The other lines stand at their offsets, each centred.
    const int top = row - 120;
    if (top >= 0) {
      EXPECT_EQ(visible_text(12, top, 37), kFirstLine);
    }
    if (top + 72 >= 0) {
      EXPECT_EQ(visible_text(148, top + 72, 3), "YOU");
    }
    if (top + 96 >= 0) {
      EXPECT_EQ(visible_text(20, top + 96, 35), "AS YOU RELAX IN THE COCKPIT OF YOUR");
    }
  });
  ASSERT_TRUE(run_until_return([&] { run_ending(state_); }));

  EXPECT_GT(checked, 50);
  EXPECT_NEAR(script_time() - start, 37.5, 1.0);
  // The last frame shows nothing of the story.
  EXPECT_EQ(last_line_row(), kOffScreen);
  EXPECT_EQ(visible_text(148, 0, 3), "   ");
}

TEST_F(EndingTest, EscapeEndsItAfterTheFrame) {
  start_run(Timeline().key(5.0, 5.5, kKeyEscape).finish(60));
  int frames_after_escape = 0;
  set_flip_hook([&] {
    if (script_time() >= 5.0) ++frames_after_escape;
  });
  ASSERT_TRUE(run_until_return([&] { run_ending(state_); }));

  EXPECT_EQ(frames_after_escape, 1);
  EXPECT_NEAR(script_time(), 5.0, 0.005);
  // Five seconds into the scroll the first line has come about 50 px up from the bottom.
  EXPECT_NEAR(row_of(12, kFirstLine), 190, 3);
  EXPECT_EQ(last_line_row(), kOffScreen);
}

}  // namespace
}  // namespace play_test
