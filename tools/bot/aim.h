// How the bot aims: where to stand to shoot the alien that matters most, whether a shot fired
// now would hit, which pickup to go for, and the safe place nearest a wish, for each of its
// styles of play. Every position is in tenths of a pixel, as the field keeps them.
#pragma once

#include <cstdint>
#include <vector>

#include "bot/sight.h"

struct GameState;

// The ship x from which a shot would meet the centre of the best alien to shoot: the lowest
// live one of each column, nearest first, lower ones preferred, never from under a barrier.
// `found` says whether any was in reach.
int32_t aim_at_aliens(const GameState& state, int32_t ship_x, bool& found);

// Whether a shot fired now from ship_x would meet a live alien or the saucer on its way up.
bool shot_would_hit(const GameState& state, int32_t ship_x);

// A falling life, or a better weapon, that is reachable and due soon enough to go for now.
bool aim_at_pickup(const GameState& state, int32_t ship_x, int32_t& aim);

// The safe place nearest the aim, or, when nowhere is safe, the place hit last.
int32_t choose_target(const GameState& state, int32_t aim, const std::vector<Mover>& threats);

// The seeking player stands under the alien bullet that will come down first.
int32_t seek_target(const GameState& state);

// The steady player's place: where the ship's shot would go up through the middle of the lowest
// live alien of the column nearest to it, with no thought of bullets.
int32_t nearest_column_target(const GameState& state);
