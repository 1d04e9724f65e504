// The formation: loading from a level file (and refusing what would reach outside its tables),
// the march speeds and edge rules, the gated step, the fire rolls, the survey and the drawing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "assets/weapons.h"
#include "playfield/bullets.h"
#include "playfield/formation.h"
#include "playfield/ship.h"
#include "playfield_test_support.h"

namespace {

using namespace playfield_test;

class FormationTest : public Playfield {
 protected:
  void SetUp() override {
    Playfield::SetUp();
    create_bullets(state);
    create_ship(state, 152, 228, kShipSet, 1);
    state.aliens_alive = 100;
  }
  void load(const std::string& text) {
    TempLevel level(text);
    load_formation(state, level.path());
  }
  Formation& f() { return *state.formation; }

  // One march step of `elapsed` seconds with the fire rolls kept quiet.
  void march_for(double elapsed) {
    for (int32_t k = 1; k <= f().count(); ++k) f().cells[k].fire_time = 1e9f;
    const double start = read_clock();
    f().step_time = static_cast<float>(start);
    next_read_at(static_cast<double>(f().step_time) + elapsed);
    update_formation(state);
  }
};

TEST_F(FormationTest, LoadsCellsFromTheirWeaponRows) {
  load("3,2\n20,1, 21,0, 22,2\n // a comment line\n 23,3, // between values\n24,1, 25,2");
  ASSERT_EQ(f().count(), 6);
  EXPECT_EQ(f().origin_x, 1240);  // 10 x (160 - 12 x 3)
  EXPECT_EQ(f().origin_y, 120);
  EXPECT_EQ(f().left_col, 1);
  EXPECT_EQ(f().right_col, 3);
  EXPECT_EQ(f().march_dir, 1);
  const Alien& a = f().cells[3];
  EXPECT_EQ(a.x, 480);
  EXPECT_EQ(a.y, 0);
  EXPECT_EQ(a.sprite, 22);
  EXPECT_EQ(a.hp, 2);
  EXPECT_EQ(a.damage, 2);
  EXPECT_EQ(a.pickup_sprite, 22);
  EXPECT_EQ(a.drop_weapon, 2);
  EXPECT_FLOAT_EQ(a.fire_delay, 3.75f);
  EXPECT_LE(a.fire_time, f().step_time);
  EXPECT_GT(a.fire_time, f().step_time - 6.001f);
  EXPECT_EQ(f().cells[4].y, 160);
  EXPECT_EQ(f().cells[4].hp, 3);
  EXPECT_EQ(f().cells[2].hp, 0);  // weapon 0: an empty cell
  EXPECT_EQ(f().cells[5].sprite, 24);
  EXPECT_EQ(f().cells[6].hp, 2);
}

TEST_F(FormationTest, ShortFileEndsInEmptyCells) {
  load("2,2, 20,1, 20,2, 20");
  ASSERT_EQ(f().count(), 4);
  EXPECT_EQ(f().cells[2].hp, 2);
  EXPECT_EQ(f().cells[3].hp, 0);
  EXPECT_EQ(f().cells[4].hp, 0);
}

TEST_F(FormationTest, LevelFilesOutsideTheLimitsStayInsideTheTables) {
  struct Case {
    const char* text;
    int32_t cells;
  };
  const Case cases[] = {
      {"-3,2, 20,1", 0},
      {"2,-1, 20,1", 0},
      {"100000,100000", 0},
      {"65536,65536", 0},
      {"101,100", 0},
      {"100,100", 10000},
      {"", 0},
      {"0,2147483647", 0},
      {"2147483647,2", 0},
  };
  for (const Case& c : cases) {
    load(c.text);
    EXPECT_EQ(f().count(), c.cells) << c.text;
    survey_formation(state);
    EXPECT_EQ(f().march_dir, kCleared) << c.text;
  }
}

TEST_F(FormationTest, UnknownWeaponsLeaveEmptyCells) {
  load("4,1, 20,7, 20,-1, 20,4, 20,3");
  EXPECT_EQ(f().cells[1].hp, 0);
  EXPECT_EQ(f().cells[2].hp, 0);
  EXPECT_EQ(f().cells[3].hp, 0);
  EXPECT_EQ(f().cells[4].hp, 3);
  survey_formation(state);
  EXPECT_EQ(state.aliens_alive, 1);
  EXPECT_EQ(f().left_col, 4);
}

// A weapon count may promise rows the file does not hold; they are rows all the same, so a cell
// naming one is a live alien with that many hit points and every other value 0.
TEST_F(FormationTest, WeaponRowsPastTheEndOfTheFileStillArmAliens) {
  TempLevel level("2,1, 20,1, 21,3");
  const std::filesystem::path dir = std::filesystem::path(level.path()).parent_path();
  std::filesystem::create_directories(dir / "data");
  std::ofstream(dir / "data" / "weapon.txt") << "3\nGun,21,1,7,0,0.25,200\n";
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  load_weapons(state);
  std::filesystem::current_path(old);
  load_formation(state, level.path());
  const Alien& promised = f().cells[2];
  EXPECT_EQ(promised.hp, 3);
  EXPECT_EQ(promised.damage, 0);
  EXPECT_EQ(promised.pickup_sprite, 0);
  EXPECT_EQ(promised.drop_weapon, 3);
  EXPECT_FLOAT_EQ(promised.fire_delay, 3.0f);
  survey_formation(state);
  EXPECT_EQ(state.aliens_alive, 2);
}

TEST_F(FormationTest, MarchSpeedFollowsThePreviousSurvey) {
  struct Case {
    int32_t alive;
    int32_t base;
  };
  const Case cases[] = {{100, 0}, {40, 0},  {39, 160}, {20, 160}, {19, 320}, {10, 320}, {9, 640},
                        {5, 640}, {4, 960}, {3, 1200}, {2, 1400}, {1, 2400}, {0, 960}};
  for (const Case& c : cases) {
    load("1,1, 20,1");
    state.aliens_alive = c.alive;
    march_for(0.5);
    EXPECT_EQ(f().origin_x, 1480 + (c.base + 80) / 2) << c.alive << " alive";
  }
}

TEST_F(FormationTest, StepsOnlyAfterMoreThanATwentieth) {
  load("1,1, 20,1");
  march_for(0.05);
  EXPECT_EQ(f().origin_x, 1480);
  march_for(0.0505);
  EXPECT_EQ(f().origin_x, 1484);
}

TEST_F(FormationTest, EdgeRulesTurnAndDropTheFormation) {
  load("1,1, 20,1");
  // Past the right edge: the live column ends 15 px inside it.
  f().origin_x = 3100;
  march_for(0.5);
  EXPECT_EQ(f().origin_x, 3050);
  EXPECT_EQ(f().origin_y, 180);
  EXPECT_EQ(f().march_dir, -1);
  march_for(0.5);
  EXPECT_EQ(f().origin_x, 3010);
  EXPECT_EQ(f().origin_y, 180);

  // Past the left edge: the live column lies exactly on it.
  f().origin_x = 20;
  march_for(0.5);
  EXPECT_EQ(f().origin_x, 0);
  EXPECT_EQ(f().origin_y, 240);
  EXPECT_EQ(f().march_dir, 1);
  march_for(0.5);
  EXPECT_EQ(f().origin_x, 40);

  // Wider than the screen, both edges are passed at once and the right one wins.
  load("20,1");
  f().right_col = 20;
  f().origin_x = -140;
  march_for(0.5);
  EXPECT_EQ(f().origin_x, 3200 - 4800 + 90);
  EXPECT_EQ(f().march_dir, -1);

  // With the outer columns shot away, the survivors march on to the edge.
  load("3,1, 20,1, 20,1, 20,0");
  f().cells[1].hp = 0;
  survey_formation(state);
  EXPECT_EQ(f().left_col, 2);
  EXPECT_EQ(f().right_col, 2);
  f().origin_x = -220;
  f().march_dir = -1;
  march_for(0.5);
  EXPECT_EQ(f().origin_x, -240);
}

TEST_F(FormationTest, AliensRollOnceTheirWaitIsOver) {
  load("1,1, 20,1");  // fire_delay 4.5 s
  Alien& alien = f().cells[1];
  ASSERT_FLOAT_EQ(alien.fire_delay, 4.5f);
  alien.fire_time = 0.25f;
  // The march keeps under its gate, so the alien's reading follows the march's at once.
  f().step_time = 4.75f;
  next_draw_digit(4);
  const uint32_t random_before = random_state();
  next_read_at(0.25 + 4.5, 1);
  update_formation(state);
  EXPECT_EQ(random_state(), random_before) << "a wait equal to fire_delay does not roll";
  EXPECT_EQ(alien.fire_time, 0.25f);
  EXPECT_EQ(state.bullets->count(), 0);

  f().step_time = 4.76f;
  next_read_at(0.25 + 4.51, 1);
  update_formation(state);
  ASSERT_EQ(state.bullets->count(), 1);
  const Bullet& shot = state.bullets->slots[1];
  EXPECT_EQ(shot.x, 1480);
  EXPECT_EQ(shot.y, 120);
  EXPECT_EQ(shot.vy, 500);
  EXPECT_EQ(shot.damage, 1);
  EXPECT_EQ(shot.sprite, kAlienBulletSet1);
  EXPECT_EQ(shot.owner, kAlienOwner);
  // A second draw sets the next wait: up to a second before now.
  EXPECT_LE(alien.fire_time, 4.761f);
  EXPECT_GT(alien.fire_time, 3.75f);

  // Any other roll fires nothing but still starts a new wait.
  alien.fire_time = 0.25f;
  f().step_time = 4.77f;
  next_draw_digit(3);
  next_read_at(4.77, 1);
  update_formation(state);
  EXPECT_EQ(state.bullets->count(), 1);
  EXPECT_GT(alien.fire_time, 3.75f);
}

TEST_F(FormationTest, BulletSpriteFollowsTheDamage) {
  state.weapons[1].damage = 2;
  state.weapons[2].damage = 3;
  state.weapons[3].damage = 7;
  load("3,1, 20,1, 20,2, 20,3");
  for (int32_t k = 1; k <= 3; ++k) f().cells[k].fire_time = -10.0f;
  f().step_time = static_cast<float>(read_clock());
  // One alien at a time, so every alien rolls a 4.
  for (int32_t k = 1; k <= 3; ++k) {
    for (int32_t j = 1; j <= 3; ++j) f().cells[j].fire_time = j == k ? -10.0f : 1e9f;
    next_draw_digit(4);
    update_formation(state);
  }
  ASSERT_EQ(state.bullets->count(), 3);
  EXPECT_EQ(state.bullets->slots[1].sprite, kAlienBulletSet2);
  EXPECT_EQ(state.bullets->slots[2].sprite, kAlienBulletSet3);
  EXPECT_EQ(state.bullets->slots[3].sprite, kAlienBulletSet1);
  EXPECT_EQ(state.bullets->slots[3].damage, 7);
}

TEST_F(FormationTest, SurveyCountsLiveAliensOnly) {
  // The bottom row is empty or dead; only live aliens widen the columns or invade.
  load("3,3, 20,0, 20,1, 20,0,  20,0, 20,1, 20,0,  20,1, 20,1, 20,1");
  for (int32_t k = 7; k <= 9; ++k) f().cells[k].hp = 0;
  state.ship->y = 120 + 160 + 161;
  survey_formation(state);
  EXPECT_EQ(state.aliens_alive, 2);
  EXPECT_EQ(f().left_col, 2);
  EXPECT_EQ(f().right_col, 2);
  EXPECT_EQ(f().march_dir, 1);
  state.ship->y = 120 + 160 + 159;
  survey_formation(state);
  EXPECT_EQ(f().march_dir, kInvaded);

  // The last alien gone: cleared, and the columns stay as they were.
  f().cells[2].hp = 0;
  f().cells[5].hp = 0;
  survey_formation(state);
  EXPECT_EQ(state.aliens_alive, 0);
  EXPECT_EQ(f().march_dir, kCleared);
  EXPECT_EQ(f().left_col, 2);
}

TEST_F(FormationTest, DrawsLiveAliensOnly) {
  load("3,1, 20,1, 20,0, 20,2");
  f().cells[3].hp = 0;
  clear_page();
  draw_formation(state);
  // Columns at pixels 124, 148 and 172, row at 12.
  EXPECT_EQ(pixel_at(124, 12), 0x140000u);
  EXPECT_EQ(pixel_at(148, 12), 0u);
  EXPECT_EQ(pixel_at(172, 12), 0u);
}

TEST_F(FormationTest, AnUnknownSpriteSetDrawsNothing) {
  load("1,1, 99,1");
  clear_page();
  draw_formation(state);
  EXPECT_EQ(pixel_at(148, 12), 0u);
  survey_formation(state);
  EXPECT_EQ(state.aliens_alive, 1);
}

}  // namespace
