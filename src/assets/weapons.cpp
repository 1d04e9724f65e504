// The weapon table: read anew from "data\weapon.txt" at every level start. Its rows set the
// ship's fire and the aliens' strength. Its count comes from the file and may promise more rows
// than the file holds; those rows read as empty tokens, so the count is bounded before any row
// is made.
#include "assets/weapons.h"

#include "assets/data_file.h"
#include "assets/rounding.h"
#include "state/game_state.h"

// The file lists a weapon's numbers in another order than the record keeps them.
void read_weapon_numbers(DataFile& file, Weapon& weapon) {
  weapon.pickup_sprite = next_data_integer(file);
  weapon.damage = next_data_integer(file);
  weapon.bullet_sprite = next_data_integer(file);
  weapon.reserved = next_data_integer(file);
  weapon.fire_interval = round_to_float(parse_number(next_data_token(file)));
  weapon.bullet_speed = next_data_integer(file);
}

void load_weapons(GameState& state) {
  DataFile file(kWeaponFile);
  int32_t count = next_data_integer(file);
  // Rows past the end of the file are real rows of empty names and zero numbers, which level
  // cells may name; a count no table could be meant to have must not reserve gigabytes.
  if (count < 0 || count > kMaxWeapons) count = 0;

  std::vector<Weapon> weapons(static_cast<size_t>(count) + 1);
  for (int32_t w = 1; w <= count; ++w) {
    Weapon& weapon = weapons[static_cast<size_t>(w)];
    weapon.name = next_data_token(file);
    read_weapon_numbers(file, weapon);
  }
  weapons[0].pickup_sprite = count;
  state.weapons = std::move(weapons);
}

int32_t weapon_count(const GameState& state) {
  if (state.weapons.empty()) return 0;
  const int32_t count = state.weapons[0].pickup_sprite;
  const auto rows = static_cast<int32_t>(state.weapons.size() - 1);
  if (count < 0) return 0;
  return count < rows ? count : rows;
}

const Weapon* find_weapon(const GameState& state, int32_t w) {
  if (w < 1 || w > weapon_count(state)) return nullptr;
  return &state.weapons[static_cast<size_t>(w)];
}
