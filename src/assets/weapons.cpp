// The weapon table: read anew from "data\weapon.txt" at every level start. Its rows set the
// ship's fire and the aliens' strength, and its count comes from the file, so the table is sized
// by what the file really holds.
#include "assets/weapons.h"

#include "assets/data_file.h"
#include "assets/rounding.h"
#include "shell/game_state.h"

namespace {

// The file lists a weapon's numbers in another order than the record keeps them.
void read_weapon_numbers(DataFile& file, Weapon& weapon) {
  weapon.pickup_sprite = next_data_integer(file);
  weapon.damage = next_data_integer(file);
  weapon.bullet_sprite = next_data_integer(file);
  weapon.reserved = next_data_integer(file);
  weapon.fire_interval = round_to_float(parse_number(next_data_token(file)));
  weapon.bullet_speed = next_data_integer(file);
}

}  // namespace

void load_weapons(GameState& state) {
  DataFile file("data\\weapon.txt");
  int32_t count = next_data_integer(file);
  if (count < 0) count = 0;

  std::vector<Weapon> weapons(1);
  // A count far beyond the file's rows must not reserve gigabytes: rows are added while the file
  // lasts, and a row whose name would begin after the end of the file is not created, so the
  // table ends with the last row the file begins.
  for (int64_t w = 1; w <= count; ++w) {
    std::string name = next_data_token(file);
    if (name.empty() && file.at_end()) break;
    Weapon& weapon = weapons.emplace_back();
    weapon.name = std::move(name);
    read_weapon_numbers(file, weapon);
  }
  weapons[0].pickup_sprite = static_cast<int32_t>(weapons.size() - 1);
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
