// The story that scrolls up the screen once the fifth level has been cleared.
#pragma once

struct GameState;

void run_ending(GameState& state);
