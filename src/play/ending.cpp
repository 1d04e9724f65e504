// The story that scrolls up the screen once the fifth level has been cleared, at 10 pixels a
// second until its last line has left the top or the player holds Escape.
#include "play/ending.h"

#include <array>
#include <string_view>

#include "assets/data_file.h"
#include "assets/text.h"
#include "platform/platform.h"
#include "shell/game_state.h"

namespace {

constexpr int kEscape = 1;
constexpr double kScrollSpeed = 10;  // pixels per second
constexpr double kScrollStep = 0.1;  // seconds between steps, at least
// Below this the last line (offset 120) lies wholly above the screen.
constexpr int32_t kScrolledOut = -127;

struct StoryLine {
  int32_t offset;
  std::string_view text;
};

// The blank offsets 36 and 84 separate the paragraphs.
constexpr std::array<StoryLine, 9> kStory{{
    {0, "AS THE FINAL RUINS GO FLYING OFF INTO"},
    {12, "SPACE YOU SURVEY THE DAMAGE YOU HAVE"},
    {24, "WRECKED UPON THE ALIEN HORDES"},
    {48, "EARTH IS SAVED THANKS TO YOUR VALIANT"},
    {60, "EFFORTS MANKIND OWES ITS EXISTANCE TO"},
    {72, "YOU"},
    {96, "AS YOU RELAX IN THE COCKPIT OF YOUR"},
    {108, "SHUTTLE A LITTLE RED LIGHT GOES OFF"},
    {120, "IT LOOKS LIKE THE BATTLE ISNT OVER YET"},
}};

void draw_story(GameState& state, int32_t y) {
  for (const StoryLine& line : kStory) {
    const double width = 4.0 * static_cast<double>(line.text.size());
    draw_text(line.text, round_half_even(state.screen_w / 2.0 - width), y + line.offset, state);
  }
}

}  // namespace

void run_ending(GameState& state) {
  state.clock = static_cast<float>(read_clock());
  int32_t y = state.screen_h;
  for (;;) {
    clear_page();
    draw_story(state, y);
    if (read_clock() - state.clock > kScrollStep) {
      y = round_half_even(y - (read_clock() - state.clock) * kScrollSpeed);
      state.clock = static_cast<float>(read_clock());
    }
    flip_pages(state);
    if (key_held(kEscape) != 0 || y < kScrolledOut) return;
  }
}
