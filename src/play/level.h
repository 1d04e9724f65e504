// Moving the game to its next level: the banner, its key wait, and the level's playfield.
#pragma once

#include <cstdint>
#include <string>

struct GameState;

// The levels of a game, each read from its own level file.
inline constexpr int32_t kLastLevel = 5;

void start_level(GameState& state);
// Releases the five pools a level builds afresh; the ship lives on into the next level.
void free_level_pools(GameState& state);

// "data\m0.txt" for level 1 up to "data\m4.txt" for level 5.
std::string level_file_name(int32_t level);
