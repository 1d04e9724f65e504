// The two stories of the game, the intro before a game and the ending after the fifth level,
// scroll up the screen in the same way; this is that one scroll.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct GameState;

// One line of a story, placed by its offset below the story's top.
struct StoryLine {
  int32_t offset;
  std::string_view text;
};

// Scrolls the centred lines up from just below the screen, one frame per pass, until Escape is
// held or the top has fallen below last_y, which is where the last line has wholly gone by.
void scroll_story(GameState& state, std::span<const StoryLine> story, int32_t last_y);
