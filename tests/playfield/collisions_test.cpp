// The collision rules: boxes must share two tenths to meet, a ship bullet hits only the first
// live alien in slot order, barriers and saucers stop every bullet, barriers crush aliens, and
// pickups reach the ship in the same frame they appear.
#include <gtest/gtest.h>

#include "playfield/boxes.h"
#include "playfield/bullets.h"
#include "playfield/collisions.h"
#include "playfield/formation.h"
#include "playfield/objects.h"
#include "playfield/particles.h"
#include "playfield/ship.h"
#include "playfield_test_support.h"

namespace {

using namespace playfield_test;

TEST(BoxesOverlap, MustShareTwoUnitsOnEachAxis) {
  struct Case {
    int32_t dx;
    int32_t dy;
    bool overlap;
  };
  // A 10 x 10 box at the origin against one moved by (dx, dy).
  const Case cases[] = {{10, 0, false}, {9, 0, false},  {8, 0, true},
                        {0, 10, false}, {0, 9, false},  {0, 8, true},
                        {-8, -8, true}, {-9, 0, false}, {8, 9, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(boxes_overlap(0, 0, 10, 10, c.dx, c.dy, 10, 10), c.overlap) << c.dx << "," << c.dy;
    EXPECT_EQ(boxes_overlap(c.dx, c.dy, 10, 10, 0, 0, 10, 10), c.overlap) << c.dx << "," << c.dy;
  }
  // A box of size 0, like the mouse pointer, lies inside only well away from the edges.
  EXPECT_FALSE(boxes_overlap(0, 0, 0, 0, -1, -1, 10, 10));
  EXPECT_TRUE(boxes_overlap(2, 2, 0, 0, 0, 0, 10, 10));
  EXPECT_FALSE(boxes_overlap(9, 2, 0, 0, 0, 0, 10, 10));
  EXPECT_FALSE(boxes_overlap(1, 2, 0, 0, 0, 0, 10, 10));
}

class Collisions : public Playfield {
 protected:
  void SetUp() override {
    Playfield::SetUp();
    create_particles(state);
    create_bullets(state);
    create_ship(state, 152, 228, kShipSet, 1);
    create_objects(state);
  }
  void load(const std::string& text) {
    TempLevel level(text);
    load_formation(state, level.path());
  }
  Formation& f() { return *state.formation; }
  Ship& ship() { return *state.ship; }
  // The bullet's slot; bullets are 2 x 4 px.
  int32_t bullet_at(int32_t x, int32_t y, int32_t owner, int32_t damage) {
    state.bullets->slots.push_back(Bullet{x, y, 0, 0, owner == kShipOwner ? 7 : 8, owner, damage});
    return state.bullets->count();
  }
  int32_t object_at(int32_t x, int32_t y, ObjectKind kind, int32_t value, int32_t sprite) {
    state.objects->slots.push_back(FieldObject{x, y, 0, 0, kind, sprite, value, 0});
    return state.objects->count();
  }
  const Bullet& bullet(int32_t slot) { return state.bullets->slots[slot]; }
  const FieldObject& object(int32_t slot) { return state.objects->slots[slot]; }
};

TEST_F(Collisions, ShipBulletHitsOnlyTheFirstLiveAlienItOverlaps) {
  // Aliens 30 px wide on a 24 px pitch overlap their neighbours; alien 1 has 1 hp, alien 2 has 2.
  state.sprites[20] = solid_set(30, 8, 0x140000);
  load("3,1, 20,1, 20,2, 20,3");
  const int32_t x = f().origin_x + 250;  // over both column 1 and column 2
  const int32_t first = bullet_at(x, f().origin_y, kShipOwner, 1);
  resolve_collisions(state);
  EXPECT_EQ(f().cells[1].hp, 0);
  EXPECT_EQ(f().cells[2].hp, 2);
  EXPECT_EQ(bullet(first).damage, 0);
  EXPECT_EQ(state.particles->count(), 20);
  EXPECT_EQ(state.particles->slots[1].x, f().origin_x);

  // The next bullet passes the dead alien by and wounds the second, which survives.
  const int32_t second = bullet_at(x, f().origin_y, kShipOwner, 1);
  resolve_collisions(state);
  EXPECT_EQ(f().cells[2].hp, 1);
  EXPECT_EQ(bullet(second).damage, 0);
  EXPECT_EQ(state.particles->count(), 20);
}

TEST_F(Collisions, BulletsHitOnlyTheOtherSide) {
  load("1,1, 20,1");
  const int32_t at_alien = bullet_at(f().origin_x, f().origin_y, kAlienOwner, 1);
  const int32_t at_ship = bullet_at(ship().x, ship().y, kShipOwner, 1);
  resolve_collisions(state);
  EXPECT_EQ(f().cells[1].hp, 1);
  EXPECT_EQ(ship().shield, 3);
  EXPECT_EQ(bullet(at_alien).damage, 1);
  EXPECT_EQ(bullet(at_ship).damage, 1);
}

TEST_F(Collisions, AlienBulletLowersTheShieldAndFlashesUnlessFatal) {
  ship().hit_time = 0.0f;
  const int32_t b = bullet_at(ship().x + 20, ship().y, kAlienOwner, 2);
  resolve_collisions(state);
  EXPECT_EQ(ship().shield, 1);
  EXPECT_GT(ship().hit_time, 0.0f);
  EXPECT_EQ(bullet(b).damage, 0);

  ship().hit_time = 0.0f;
  bullet_at(ship().x + 20, ship().y, kAlienOwner, 1);
  resolve_collisions(state);
  EXPECT_EQ(ship().shield, 0);
  EXPECT_EQ(ship().hit_time, 0.0f);
}

TEST_F(Collisions, WeaponPickupDropsOnlyForAnUpgradeAndOneRollInTen) {
  load("1,1, 20,2");
  const int32_t ax = f().origin_x;
  const int32_t ay = f().origin_y;

  // The burst of 20 particles takes three draws each.
  constexpr int kBurstDraws = 60;
  // The ship's weapon is not lower: no roll at all.
  ship().weapon = 2;
  const uint32_t burst_only = state_after_draws(kBurstDraws);
  bullet_at(ax, ay, kShipOwner, 5);
  resolve_collisions(state);
  EXPECT_EQ(f().cells[1].hp, -3);
  EXPECT_EQ(random_state(), burst_only);
  EXPECT_EQ(state.objects->count(), 0);

  struct Case {
    int digit;
    bool drops;
  };
  for (const Case c : {Case{0, false}, Case{1, true}}) {
    load("1,1, 20,2");
    ship().weapon = 1;
    next_draw_digit(c.digit, kBurstDraws);
    const uint32_t with_roll = state_after_draws(kBurstDraws + 1);
    bullet_at(ax, ay, kShipOwner, 2);
    resolve_collisions(state);
    EXPECT_EQ(random_state(), with_roll);
    EXPECT_EQ(state.objects->count(), c.drops ? 1 : 0) << "roll " << c.digit;
  }
  ASSERT_EQ(state.objects->count(), 1);
  const FieldObject& pickup = object(1);
  EXPECT_EQ(pickup.kind, ObjectKind::kWeaponPickup);
  EXPECT_EQ(pickup.x, ax);
  EXPECT_EQ(pickup.y, ay);
  EXPECT_EQ(pickup.vy, 250);
  EXPECT_EQ(pickup.value, 2);
  EXPECT_EQ(pickup.sprite, 22);
}

TEST_F(Collisions, BarriersAbsorbBulletsEvenOnceSpent) {
  load("1,1, 20,3");
  // Just below the alien, touching it without overlapping.
  const int32_t barrier =
      object_at(f().origin_x, f().origin_y + 80, ObjectKind::kBarrier, 2, kBarrierSet);
  // Over the alien's lower half and the barrier's top.
  const int32_t spent_on_alien = bullet_at(f().origin_x, f().origin_y + 50, kShipOwner, 1);
  const int32_t alien_shot = bullet_at(f().origin_x + 100, f().origin_y + 90, kAlienOwner, 1);
  resolve_collisions(state);
  EXPECT_EQ(f().cells[1].hp, 2);
  EXPECT_EQ(bullet(spent_on_alien).damage, 0);
  EXPECT_EQ(bullet(alien_shot).damage, 0);
  EXPECT_EQ(object(barrier).kind, ObjectKind::kBarrier);
  EXPECT_EQ(object(barrier).value, 2);
}

TEST_F(Collisions, BarrierCrushesEveryAlienItTouches) {
  struct Case {
    const char* level;
    int32_t strength;
    ObjectKind kind;
    int32_t crushed;
  };
  const Case cases[] = {
      {"1,1, 20,1", 1, ObjectKind::kBarrier, 1},
      // Crumbled by the first alien, it still takes the second.
      {"2,1, 20,2, 20,1", -1, ObjectKind::kFree, 2},
  };
  // Wide enough to touch both aliens.
  state.sprites[kBarrierSet] = solid_set(40, 16, 0x040000);
  for (const Case& c : cases) {
    load(c.level);
    state.objects->slots.resize(1);
    state.particles->slots.resize(1);
    const int32_t barrier =
        object_at(f().origin_x, f().origin_y, ObjectKind::kBarrier, 2, kBarrierSet);
    resolve_collisions(state);
    EXPECT_EQ(object(barrier).value, c.strength) << c.level;
    EXPECT_EQ(object(barrier).kind, c.kind) << c.level;
    for (int32_t k = 1; k <= f().count(); ++k) EXPECT_EQ(f().cells[k].hp, 0) << c.level;
    EXPECT_EQ(state.particles->count(), 20 * c.crushed);
    // Crushed aliens drop nothing.
    EXPECT_EQ(state.objects->count(), 1);
  }
}

TEST_F(Collisions, SaucerHitByAnyBulletLeavesALifePickup) {
  const int32_t saucer = object_at(1000, 0, ObjectKind::kSaucer, 1, kSaucerSet);
  const int32_t b = bullet_at(1050, 20, kAlienOwner, 1);
  resolve_collisions(state);
  EXPECT_EQ(object(saucer).kind, ObjectKind::kFree);
  EXPECT_EQ(bullet(b).damage, 0);
  ASSERT_EQ(state.objects->count(), 2);
  const FieldObject& pickup = object(2);
  EXPECT_EQ(pickup.kind, ObjectKind::kLifePickup);
  EXPECT_EQ(pickup.x, 1000);
  EXPECT_EQ(pickup.y, 0);
  EXPECT_EQ(pickup.vy, 1000);
  EXPECT_EQ(pickup.value, 1);
  EXPECT_EQ(pickup.sprite, kLifePickupSet);
}

TEST_F(Collisions, BulletSpentOnAnAlienStillDestroysASaucer) {
  load("1,1, 20,1");
  const int32_t saucer = object_at(f().origin_x, f().origin_y, ObjectKind::kSaucer, 1, kSaucerSet);
  bullet_at(f().origin_x, f().origin_y, kShipOwner, 1);
  resolve_collisions(state);
  EXPECT_EQ(f().cells[1].hp, 0);
  EXPECT_EQ(object(saucer).kind, ObjectKind::kFree);
  EXPECT_EQ(object(2).kind, ObjectKind::kLifePickup);
}

TEST_F(Collisions, FullPoolKeepsTheLifePickupOfASaucerInItsLastSlot) {
  for (int i = 1; i < kMaxObjects; ++i)
    object_at(-5000, 0, ObjectKind::kLifePickup, 1, kLifePickupSet);
  const int32_t saucer = object_at(1000, 0, ObjectKind::kSaucer, 1, kSaucerSet);
  ASSERT_EQ(saucer, kMaxObjects);
  bullet_at(1050, 20, kShipOwner, 1);
  resolve_collisions(state);
  EXPECT_EQ(state.objects->count(), kMaxObjects);
  EXPECT_EQ(object(saucer).kind, ObjectKind::kLifePickup);
}

TEST_F(Collisions, PickupsAreCollectedInTheFrameTheyAppear) {
  // A saucer over the ship, shot down: its life pickup is collected in the second pass.
  object_at(ship().x, ship().y, ObjectKind::kSaucer, 1, kSaucerSet);
  bullet_at(ship().x + 40, ship().y, kAlienOwner, 1);
  resolve_collisions(state);
  EXPECT_EQ(ship().lives, 6);
  EXPECT_EQ(object(2).kind, ObjectKind::kFree);

  // A weapon pickup sets the weapon even when it is a lower one.
  ship().weapon = 3;
  const int32_t pickup = object_at(ship().x, ship().y, ObjectKind::kWeaponPickup, 2, 22);
  resolve_collisions(state);
  EXPECT_EQ(ship().weapon, 2);
  EXPECT_EQ(object(pickup).kind, ObjectKind::kFree);
}

TEST_F(Collisions, AlienOfAnUnknownSpriteSetIsNeverHit) {
  load("1,1, 99,1");
  const int32_t b = bullet_at(f().origin_x, f().origin_y, kShipOwner, 1);
  object_at(f().origin_x, f().origin_y, ObjectKind::kBarrier, 2, kBarrierSet);
  resolve_collisions(state);
  EXPECT_EQ(f().cells[1].hp, 1);
  // The barrier still stops the bullet.
  EXPECT_EQ(bullet(b).damage, 0);
}

TEST_F(Collisions, MissingPoolsAreSkipped) {
  free_objects(state);
  free_formation(state);
  const int32_t b = bullet_at(ship().x, ship().y, kAlienOwner, 1);
  free_ship(state);
  resolve_collisions(state);
  EXPECT_EQ(bullet(b).damage, 1);
}

}  // namespace
