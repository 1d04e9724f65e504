// The story that scrolls up the screen once the fifth level has been cleared, at 10 pixels a
// second until its last line has left the top or the player holds Escape.
#include "play/ending.h"

#include "assets/music.h"
#include "platform/platform.h"
#include "play/story.h"
#include "state/game_state.h"

namespace {

// Below this the last line (offset 120) lies wholly above the screen.
constexpr int32_t kScrolledOut = -127;

// The blank offsets 36 and 84 separate the paragraphs.
constexpr StoryLine kStory[] = {
    {0, "AS THE FINAL RUINS GO FLYING OFF INTO"},    {12, "SPACE YOU SURVEY THE DAMAGE YOU HAVE"},
    {24, "WRECKED UPON THE ALIEN HORDES"},           {48, "EARTH IS SAVED THANKS TO YOUR VALIANT"},
    {60, "EFFORTS MANKIND OWES ITS EXISTANCE TO"},   {72, "YOU"},
    {96, "AS YOU RELAX IN THE COCKPIT OF YOUR"},     {108, "SHUTTLE A LITTLE RED LIGHT GOES OFF"},
    {120, "IT LOOKS LIKE THE BATTLE ISNT OVER YET"},
};

}  // namespace

void run_ending(GameState& state) {
  play_music(kMusicEnding);
  scroll_story(state, kStory, kScrolledOut);
}
