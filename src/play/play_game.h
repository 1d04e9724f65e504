// One game: level 1 to the end, one frame after another with no frame limiter.
#pragma once

struct GameState;

void play_game(GameState& state);

// Seconds of "Level Cleared" before the next level starts.
inline constexpr double kClearedDelay = 3;
// The HUD's lives line stands this many pixels above the bottom of the screen.
inline constexpr int kLivesLineRise = 9;

// The two halves of a frame of play, short of the clear, the HUD and the flip: every playfield
// update with the collisions, then the drawing of the playfield.
void update_playfield(GameState& state);
void draw_playfield(GameState& state);

// Flips every stored time of the catalogue and the six play pools (GameState's own marks are the
// caller's): twice in a row leaves them as they were.
void flip_playfield_clocks(GameState& state);
