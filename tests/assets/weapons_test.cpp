// The weapon table: the file's field order differs from the record's, comments may stand
// anywhere, rows the count promises beyond the file's end are zero rows, and a count beyond any
// sane table gives an empty one.
#include "assets/weapons.h"

#include <gtest/gtest.h>

#include "asset_fixture.h"
#include "state/game_state.h"
#include "support/scratch_dir.h"

namespace {

class WeaponTable : public testing::Test {
 protected:
  ScratchWorkingDir scratch_;
  GameState state_;
};

TEST_F(WeaponTable, ReadsFieldsInFileOrder) {
  write_game_file("data\\weapon.txt",
                  "// weapons\n3\n"
                  "Gun, 21, 1, 7, 0, 0.25, 200\n"
                  "Laser  ,22,// damage next\n2,8,9,0.1,-300 // fast\n"
                  "\"Big, gun\",23,3,11,4,1.5,&H10\n");
  load_weapons(state_);
  ASSERT_EQ(weapon_count(state_), 3);
  ASSERT_EQ(state_.weapons.size(), 4u);
  const Weapon& header = state_.weapons[0];
  EXPECT_EQ(header.pickup_sprite, 3);
  EXPECT_EQ(header.damage, 0);
  EXPECT_EQ(header.fire_interval, 0);

  const Weapon* gun = find_weapon(state_, 1);
  ASSERT_NE(gun, nullptr);
  EXPECT_EQ(gun->name, "Gun");
  EXPECT_EQ(gun->pickup_sprite, 21);
  EXPECT_EQ(gun->damage, 1);
  EXPECT_EQ(gun->bullet_sprite, 7);
  EXPECT_EQ(gun->reserved, 0);
  EXPECT_EQ(gun->fire_interval, 0.25f);
  EXPECT_EQ(gun->bullet_speed, 200);

  const Weapon* laser = find_weapon(state_, 2);
  ASSERT_NE(laser, nullptr);
  EXPECT_EQ(laser->name, "Laser  ");
  EXPECT_EQ(laser->pickup_sprite, 22);
  EXPECT_EQ(laser->damage, 2);
  EXPECT_EQ(laser->bullet_sprite, 8);
  EXPECT_EQ(laser->reserved, 9);
  EXPECT_EQ(laser->fire_interval, 0.1f);
  EXPECT_EQ(laser->bullet_speed, -300);

  const Weapon* big = find_weapon(state_, 3);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->name, "Big, gun");
  EXPECT_EQ(big->bullet_speed, 16);

  for (const int32_t outside : {-1, 0, 4, INT32_MAX}) {
    EXPECT_EQ(find_weapon(state_, outside), nullptr) << outside;
  }
}

TEST_F(WeaponTable, IsReadAnewAtEveryCall) {
  write_game_file("data\\weapon.txt", "1\nGun,21,1,7,0,0.25,200\n");
  load_weapons(state_);
  ASSERT_EQ(weapon_count(state_), 1);
  write_game_file("data\\weapon.txt", "2\nA,1,5,1,0,1,1\nB,2,6,2,0,2,2\n");
  load_weapons(state_);
  ASSERT_EQ(weapon_count(state_), 2);
  EXPECT_EQ(find_weapon(state_, 1)->damage, 5);
  EXPECT_EQ(find_weapon(state_, 2)->name, "B");
}

TEST_F(WeaponTable, OddCountsAndShortFiles) {
  struct Case {
    const char* file;
    int32_t weapons;
  };
  const Case cases[] = {
      {"-3\nGun,21,1,7,0,0.25,200\n", 0},
      {"0\nGun,21,1,7,0,0.25,200\n", 0},
      {"-1e999\n", 0},
      {"nan\n", 0},
      // Beyond the largest table: no weapons, whatever the file holds.
      {"1e999\nGun,21,1,7,0,0.25,200\n", 0},
      {"2147483647\nGun,21,1,7,0,0.25,200\n// end\n\n", 0},
      {"32768\nGun,21,1,7,0,0.25,200\n", 0},
      // Up to it, every row the count promises exists, read from empty tokens past the end.
      {"32767\nGun,21,1,7,0,0.25,200\n", 32767},
      {"5\nA,1,1,1,1,1,1\nB,2,2,2,2,2,2\n", 5},
      {"3\nA,1,1,1,1,1,1\nB,2,2,2,2,2,2\nC,9\n", 3},
      // An empty name in the middle of the file is still a row.
      {"2\n,1,1,1,1,1,1\n,2\n", 2},
      {"2.5\nA,1,1,1,1,1,1\nB,2,2,2,2,2,2\nC,3,3,3,3,3,3\n", 2},
  };
  for (const Case& test : cases) {
    write_game_file("data\\weapon.txt", test.file);
    load_weapons(state_);
    EXPECT_EQ(weapon_count(state_), test.weapons) << test.file;
    ASSERT_EQ(state_.weapons.size(), static_cast<size_t>(test.weapons) + 1) << test.file;
    EXPECT_EQ(state_.weapons[0].pickup_sprite, test.weapons) << test.file;
  }

  write_game_file("data\\weapon.txt", "3\nA,1,1,1,1,1,1\nB,2,2,2,2,2,2\nC,9\n");
  load_weapons(state_);
  const Weapon* partial = find_weapon(state_, 3);
  ASSERT_NE(partial, nullptr);
  EXPECT_EQ(partial->name, "C");
  EXPECT_EQ(partial->pickup_sprite, 9);
  EXPECT_EQ(partial->damage, 0);
  EXPECT_EQ(partial->fire_interval, 0);

  // A row promised by the count but past the end of the file: empty name, all numbers 0.
  write_game_file("data\\weapon.txt", "3\nA,1,1,1,1,1,1\n");
  load_weapons(state_);
  ASSERT_EQ(weapon_count(state_), 3);
  for (const int32_t w : {2, 3}) {
    const Weapon* missing = find_weapon(state_, w);
    ASSERT_NE(missing, nullptr) << w;
    EXPECT_EQ(missing->name, "") << w;
    EXPECT_EQ(missing->pickup_sprite, 0) << w;
    EXPECT_EQ(missing->damage, 0) << w;
    EXPECT_EQ(missing->bullet_sprite, 0) << w;
    EXPECT_EQ(missing->fire_interval, 0) << w;
    EXPECT_EQ(missing->bullet_speed, 0) << w;
  }

  std::filesystem::remove(host_path("data\\weapon.txt"));
  load_weapons(state_);
  EXPECT_EQ(weapon_count(state_), 0);
  EXPECT_EQ(state_.weapons.size(), 1u);
  EXPECT_EQ(find_weapon(state_, 1), nullptr);
}

TEST_F(WeaponTable, FireIntervalBeyondTheFloatRangeIsInfinite) {
  write_game_file("data\\weapon.txt", "1\nSlow,1,1,1,0,1e300,1\n");
  load_weapons(state_);
  ASSERT_EQ(weapon_count(state_), 1);
  EXPECT_EQ(find_weapon(state_, 1)->fire_interval, std::numeric_limits<float>::infinity());
}

}  // namespace
