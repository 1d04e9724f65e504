// The story scroll shared by the intro and the ending: the story's top starts just below the
// screen and moves up at 10 pixels a second, timed by the clock alone.
#include "play/story.h"

#include "assets/rounding.h"
#include "assets/stored_time.h"
#include "assets/text.h"
#include "platform/platform.h"
#include "state/game_state.h"

namespace {

// Pixels per second, in steps taken more than kScrollInterval seconds apart.
constexpr double kScrollSpeed = 10;
constexpr double kScrollInterval = 0.1;

}  // namespace

void scroll_story(GameState& state, std::span<const StoryLine> story, int32_t last_y) {
  state.clock = stored_clock();
  int32_t y = state.screen_h;
  for (;;) {
    clear_page();
    // Four pixels left per character centres a line of 8-pixel cells.
    for (const StoryLine& line : story) {
      const int32_t x = state.screen_w / 2 - 4 * static_cast<int32_t>(line.text.size());
      draw_text(line.text, x, y + line.offset, state);
    }
    // Each use of the clock takes its own reading, so the step is measured a little later than
    // it was tested and the new mark is later still.
    if (read_clock() - state.clock > kScrollInterval) {
      y = round_half_even(y - (read_clock() - state.clock) * kScrollSpeed);
      state.clock = stored_clock();
    }
    flip_pages(state);
    if (key_held(kKeyEscape) != 0 || y < last_y) return;
  }
}
