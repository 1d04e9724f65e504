// The weapon table: numbered weapons that set the ship's fire and the aliens' strength, read
// anew from "data\weapon.txt" at every level start.
#pragma once

#include <cstdint>
#include <string>

#include "state/tables.h"

class DataFile;
struct GameState;

inline constexpr const char* kWeaponFile = "data\\weapon.txt";

// The largest weapon count a table is read with; a file asking for more gets an empty table.
inline constexpr int32_t kMaxWeapons = 32767;

// The file is the weapon count, then a row per weapon: its name and the numbers
// read_weapon_numbers reads, in the order of these tokens.
enum WeaponRowToken {
  kWeaponNameToken,
  kWeaponPickupToken,
  kWeaponDamageToken,
  kWeaponBulletToken,
  kWeaponReservedToken,
  kWeaponIntervalToken,
  kWeaponSpeedToken,
};
// The numbers that follow a weapon's name in its row.
void read_weapon_numbers(DataFile& file, Weapon& weapon);

void load_weapons(GameState& state);

// Number of weapons in the table.
int32_t weapon_count(const GameState& state);
// Weapon row w (1 to count), or nullptr for a number outside the table.
const Weapon* find_weapon(const GameState& state, int32_t w);
