// The weapon table: numbered weapons that set the ship's fire and the aliens' strength, read
// anew from "data\weapon.txt" at every level start.
#pragma once

#include <cstdint>
#include <string>

#include "state/tables.h"

struct GameState;

inline constexpr const char* kWeaponFile = "data\\weapon.txt";

// The largest weapon count a table is read with; a file asking for more gets an empty table.
inline constexpr int32_t kMaxWeapons = 32767;

void load_weapons(GameState& state);

// Number of weapons in the table.
int32_t weapon_count(const GameState& state);
// Weapon row w (1 to count), or nullptr for a number outside the table.
const Weapon* find_weapon(const GameState& state, int32_t w);
