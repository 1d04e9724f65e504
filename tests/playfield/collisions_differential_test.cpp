// The collisions work from a grid of boxes so that their cost follows what meets, not bullets
// times aliens. Here they are held to the plain loops over every slot, kept below exactly as
// the rules read: on random scenes (formations with holes and overlapping cells, bullets of
// both sides and of no side, objects of every kind, pools at their caps, sprites of no size,
// positions that wrap) both must leave every slot of every pool, the ship, the random
// generator, the clock and the sounds heard exactly alike.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "assets/sounds.h"
#include "assets/sprites.h"
#include "assets/stored_time.h"
#include "platform/internal/random.h"
#include "platform/platform.h"
#include "platform/script/script_platform.h"
#include "playfield/boxes.h"
#include "playfield/bullets.h"
#include "playfield/collisions.h"
#include "playfield/formation.h"
#include "playfield/objects.h"
#include "playfield/particles.h"
#include "playfield/ship.h"
#include "playfield/units.h"
#include "playfield_test_support.h"

namespace {

// ---- The plain loops ------------------------------------------------------------------------

namespace reference {

constexpr int32_t kExplosionBurst = 20;
// Pickups fall at these speeds, in pixels per second.
constexpr int32_t kWeaponPickupFall = 25;
constexpr int32_t kLifePickupFall = 100;

// A collision box in tenths of a pixel: a thing's top-left corner and its sprite's size.
struct Box {
  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;
};

Box box_of(const GameState& state, int64_t x, int64_t y, int32_t sprite) {
  return {static_cast<int32_t>(x), static_cast<int32_t>(y), to_tenths(sprite_width(state, sprite)),
          to_tenths(sprite_height(state, sprite))};
}

bool overlap(const Box& a, const Box& b) {
  return boxes_overlap(a.x, a.y, a.w, a.h, b.x, b.y, b.w, b.h);
}

Box alien_box(const GameState& state, const Formation& f, const Alien& alien) {
  return box_of(state, static_cast<int64_t>(f.origin_x) + alien.x,
                static_cast<int64_t>(f.origin_y) + alien.y, alien.sprite);
}

// Shields and hit points come down by amounts from the data files; saturate rather than wrap.
int32_t lowered(int32_t value, int64_t by) {
  const int64_t result = value - by;
  if (result < INT32_MIN) return INT32_MIN;
  if (result > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(result);
}

void explode_alien(GameState& state, const Formation& f, const Alien& alien) {
  play_sound(kSoundAlienDestroyed);
  spawn_particles(state, kExplosionBurst, to_pixel(static_cast<int64_t>(f.origin_x) + alien.x),
                  to_pixel(static_cast<int64_t>(f.origin_y) + alien.y), kExplosionSet);
}

void hit_ship(GameState& state, Bullet& bullet) {
  Ship& ship = *state.ship;
  if (!overlap(box_of(state, bullet.x, bullet.y, bullet.sprite),
               box_of(state, ship.x, ship.y, ship.sprite))) {
    return;
  }
  ship.shield = lowered(ship.shield, bullet.damage);
  // A fatal hit shows no flash: the ship's next step takes the life.
  if (ship.shield > 0) {
    ship.hit_time = stored_clock();
    play_sound(kSoundShipHit);
  }
  bullet.damage = 0;
}

// A spent bullet goes on through the remaining aliens with damage 0, which changes none of
// them: only the first live alien it overlaps, in slot order, is hit.
void hit_aliens(GameState& state, int32_t b) {
  Formation& f = *state.formation;
  Bullet& bullet = state.bullets->slots[b];
  const Box shot = box_of(state, bullet.x, bullet.y, bullet.sprite);
  const int32_t count = f.count();
  for (int32_t k = 1; k <= count; ++k) {
    Alien& alien = f.cells[k];
    if (alien.hp <= 0) continue;
    if (!overlap(shot, alien_box(state, f, alien))) continue;
    alien.hp = lowered(alien.hp, bullet.damage);
    const bool spent = bullet.damage == 0;
    bullet.damage = 0;
    if (alien.hp >= 1) {
      // The spent bullet goes on through the aliens; only the hit itself is heard.
      if (!spent) play_sound(kSoundAlienHit);
      continue;
    }
    explode_alien(state, f, alien);
    // No draw at all unless the pickup would be an upgrade.
    if (state.ship && state.ship->weapon < alien.drop_weapon) {
      if (std::floor(random_unit() * 10) == 1) {
        spawn_object(state, to_pixel(static_cast<int64_t>(f.origin_x) + alien.x),
                     to_pixel(static_cast<int64_t>(f.origin_y) + alien.y), 0, kWeaponPickupFall,
                     ObjectKind::kWeaponPickup, alien.drop_weapon, alien.pickup_sprite);
      }
    }
  }
}

// Barriers and saucers stop every bullet, even one just spent on the ship or an alien.
void hit_objects(GameState& state, int32_t b) {
  const int32_t count = state.objects->count();
  Bullet& bullet = state.bullets->slots[b];
  const Box shot = box_of(state, bullet.x, bullet.y, bullet.sprite);
  for (int32_t i = 1; i <= count; ++i) {
    // Spawning a pickup may move the pool, so objects are looked up by slot each time.
    const FieldObject& o = state.objects->slots[i];
    if (o.kind != ObjectKind::kBarrier && o.kind != ObjectKind::kSaucer) continue;
    if (!overlap(shot, box_of(state, o.x, o.y, o.sprite))) continue;
    if (o.kind == ObjectKind::kSaucer) {
      const int32_t x = to_pixel(o.x);
      const int32_t y = to_pixel(o.y);
      spawn_object(state, x, y, 0, kLifePickupFall, ObjectKind::kLifePickup, 1, kLifePickupSet);
      // In a full pool the pickup may have taken the saucer's own slot, and it must not
      // vanish with the saucer.
      FieldObject& saucer = state.objects->slots[i];
      if (saucer.kind == ObjectKind::kSaucer) saucer.kind = ObjectKind::kFree;
      play_sound(kSoundSaucerDestroyed);
    } else {
      play_sound(kSoundBarrierHit);
    }
    bullet.damage = 0;
  }
}

void resolve_bullets(GameState& state) {
  if (!state.bullets) return;
  const int32_t count = state.bullets->count();
  for (int32_t b = 1; b <= count; ++b) {
    Bullet& bullet = state.bullets->slots[b];
    if (bullet.damage <= 0) continue;
    if (bullet.owner == kAlienOwner) {
      if (state.ship) hit_ship(state, bullet);
    } else if (bullet.owner == kShipOwner) {
      if (state.formation) hit_aliens(state, b);
    }
    if (state.objects) hit_objects(state, b);
  }
}

// A barrier goes on through the remaining aliens even once it has crumbled.
void crush_aliens(GameState& state, int32_t i) {
  Formation& f = *state.formation;
  FieldObject& barrier = state.objects->slots[i];
  const Box wall = box_of(state, barrier.x, barrier.y, barrier.sprite);
  const int32_t count = f.count();
  for (int32_t k = 1; k <= count; ++k) {
    Alien& alien = f.cells[k];
    if (alien.hp <= 0) continue;
    if (!overlap(wall, alien_box(state, f, alien))) continue;
    barrier.value = lowered(barrier.value, alien.hp);
    if (barrier.value <= 0 && barrier.kind != ObjectKind::kFree) {
      barrier.kind = ObjectKind::kFree;
      play_sound(kSoundBarrierDestroyed);
    }
    alien.hp = 0;
    explode_alien(state, f, alien);
  }
}

void collect_pickup(GameState& state, FieldObject& o) {
  Ship& ship = *state.ship;
  if (!overlap(box_of(state, o.x, o.y, o.sprite), box_of(state, ship.x, ship.y, ship.sprite))) {
    return;
  }
  if (o.kind == ObjectKind::kLifePickup) play_sound(kSoundLifePickup);
  if (o.kind == ObjectKind::kWeaponPickup) play_sound(kSoundWeaponPickup);
  if (o.kind == ObjectKind::kLifePickup)
    ship.lives = lowered(ship.lives, -static_cast<int64_t>(o.value));
  // Even a lower weapon is taken.
  if (o.kind == ObjectKind::kWeaponPickup) ship.weapon = o.value;
  o.kind = ObjectKind::kFree;
}

void resolve_objects(GameState& state) {
  if (!state.objects) return;
  const int32_t count = state.objects->count();
  for (int32_t i = 1; i <= count; ++i) {
    const ObjectKind kind = state.objects->slots[i].kind;
    if (kind == ObjectKind::kBarrier) {
      if (state.formation) crush_aliens(state, i);
    } else if (kind != ObjectKind::kFree) {
      if (state.ship) collect_pickup(state, state.objects->slots[i]);
    }
  }
}

void resolve_collisions(GameState& state) {
  resolve_bullets(state);
  resolve_objects(state);
}

}  // namespace reference

// ---- Random scenes --------------------------------------------------------------------------

using namespace playfield_test;

// Everything the collisions may change, compared bit for bit (every field is four bytes, so
// there is no padding to compare).
struct Outcome {
  std::vector<Alien> aliens;
  std::vector<Bullet> bullets;
  std::vector<FieldObject> objects;
  std::vector<Particle> particles;
  std::vector<Ship> ship;
  uint32_t random = 0;
  double clock = 0;
  std::vector<int> sounds;
};

// The pools' structs are 4-byte fields with no padding between them (the assertion holds that),
// so comparing their bytes compares every field bit for bit, floats included: the two paths
// must agree exactly, which == on a float would not say of -0 and 0 or of a NaN.
template <typename T>
bool same_bits(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}
static_assert(sizeof(Alien) == 9 * sizeof(int32_t) && sizeof(Bullet) == 7 * sizeof(int32_t) &&
              sizeof(FieldObject) == 8 * sizeof(int32_t) &&
              sizeof(Particle) == 6 * sizeof(int32_t) && sizeof(Ship) == 10 * sizeof(int32_t));

// The first slot where two pools part, for the failure message.
template <typename T>
std::string first_difference(const char* what, const std::vector<T>& a, const std::vector<T>& b) {
  std::ostringstream out;
  if (a.size() != b.size()) {
    out << what << ": " << a.size() - 1 << " slots against " << b.size() - 1 << "; ";
  }
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit on purpose, as above
    if (std::memcmp(&a[i], &b[i], sizeof(T)) != 0) {
      out << what << " part at slot " << i << "; ";
      break;
    }
  }
  return out.str();
}

Outcome outcome_of(const GameState& state) {
  Outcome o;
  if (state.formation) o.aliens = state.formation->cells;
  if (state.bullets) o.bullets = state.bullets->slots;
  if (state.objects) o.objects = state.objects->slots;
  if (state.particles) o.particles = state.particles->slots;
  if (state.ship) o.ship = {*state.ship};
  o.random = random_state();
  o.clock = script_time();
  for (const ScriptSound& sound : script_sound_starts()) o.sounds.push_back(sound.sound);
  return o;
}

// The pools of one scene, put into the state afresh for each of the two runs.
struct Scene {
  std::unique_ptr<Formation> formation;
  std::unique_ptr<BulletPool> bullets;
  std::unique_ptr<ObjectPool> objects;
  std::unique_ptr<ParticlePool> particles;
  std::unique_ptr<Ship> ship;
  uint32_t random = 0;
};

template <typename T>
std::unique_ptr<T> copy_of(const std::unique_ptr<T>& p) {
  return p ? std::make_unique<T>(*p) : nullptr;
}

class CollisionsDifferential : public Playfield {
 protected:
  std::mt19937 rng{20261221};

  int32_t pick(int32_t lo, int32_t hi) {
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
  }
  bool chance(int percent) { return pick(1, 100) <= percent; }

  // Sets 20 to 25 are aliens, 7 and 8 bullets, all of random sizes, some of none.
  void vary_sprites() {
    for (int32_t set :
         {7, 8, 20, 21, 22, 23, 24, 25, kBarrierSet, kSaucerSet, kShipSet, kLifePickupSet, 26}) {
      const bool bullet = set == 7 || set == 8;
      const auto w = static_cast<uint32_t>(chance(5) ? 0 : bullet ? pick(1, 6) : pick(1, 40));
      const auto h = static_cast<uint32_t>(chance(5) ? 0 : bullet ? pick(1, 8) : pick(1, 30));
      state.sprites[static_cast<size_t>(set)] = solid_set(w, h, 0x010101u);
    }
    // Now and then one huge sprite, wider than the whole grid of the others.
    if (chance(10)) state.sprites[25] = solid_set(400, 300, 0x020202u);
  }

  // A sprite number as the data files might give one: mostly real, now and then not.
  int32_t alien_sprite() { return chance(3) ? pick(-2, 99) : pick(20, 25); }

  Scene make_scene(bool huge) {
    Scene scene;
    // Most things crowd one area so that they meet; a few lie anywhere, some far away.
    const int32_t area_x = pick(0, 2000);
    const int32_t area_y = pick(0, 1500);
    const auto near_x = [&] { return area_x + pick(-300, 1500); };
    const auto near_y = [&] { return area_y + pick(-300, 1000); };
    if (chance(92)) {
      auto f = std::make_unique<Formation>();
      const int32_t cols = huge ? pick(60, 100) : pick(1, 14);
      const int32_t rows = huge ? pick(30, 60) : pick(1, 8);
      const int32_t pitch_x = pick(40, 260);
      const int32_t pitch_y = pick(40, 200);
      f->origin_x = chance(5) ? INT32_MAX - pick(0, 800) : area_x;
      f->origin_y = chance(5) ? INT32_MIN + pick(0, 800) : area_y;
      for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < cols; ++c) {
          Alien alien;
          alien.x = c * pitch_x + pick(-20, 20);
          alien.y = r * pitch_y + pick(-20, 20);
          alien.hp = chance(25) ? pick(-3, 0) : pick(1, 3);
          alien.sprite = alien_sprite();
          alien.drop_weapon = pick(0, 3);
          alien.pickup_sprite = pick(21, 23);
          alien.damage = 1;
          f->cells.push_back(alien);
        }
      }
      scene.formation = std::move(f);
    }
    if (chance(92)) {
      auto pool = std::make_unique<BulletPool>();
      const int32_t count = chance(15) ? kMaxBullets : pick(0, 400);
      for (int32_t i = 0; i < count; ++i) {
        Bullet b;
        b.x = chance(3) ? pick(INT32_MIN, INT32_MAX) : near_x();
        b.y = near_y();
        const int32_t owner_pick = pick(0, 9);
        b.owner = owner_pick < 5 ? kShipOwner : owner_pick < 9 ? kAlienOwner : pick(-3, 3);
        b.damage = chance(15) ? pick(-2, 0) : pick(1, 5);
        b.sprite = chance(5) ? pick(-1, 40) : b.owner == kShipOwner ? 7 : 8;
        pool->slots.push_back(b);
      }
      scene.bullets = std::move(pool);
    }
    if (chance(92)) {
      auto pool = std::make_unique<ObjectPool>();
      const int32_t count = chance(20) ? kMaxObjects : pick(0, 40);
      for (int32_t i = 0; i < count; ++i) {
        FieldObject o;
        const ObjectKind kinds[] = {ObjectKind::kFree, ObjectKind::kWeaponPickup,
                                    ObjectKind::kBarrier, ObjectKind::kLifePickup,
                                    ObjectKind::kSaucer};
        o.kind = kinds[pick(0, 4)];
        o.x = near_x();
        o.y = near_y();
        o.value = pick(-1, 6);
        o.sprite = o.kind == ObjectKind::kBarrier      ? kBarrierSet
                   : o.kind == ObjectKind::kSaucer     ? kSaucerSet
                   : o.kind == ObjectKind::kLifePickup ? kLifePickupSet
                                                       : pick(20, 26);
        pool->slots.push_back(o);
      }
      scene.objects = std::move(pool);
    }
    if (chance(92)) {
      auto pool = std::make_unique<ParticlePool>();
      const int32_t count = chance(20) ? kMaxParticles : pick(0, 200);
      for (int32_t i = 0; i < count; ++i) {
        Particle p;
        p.life = chance(50) ? 0.f : 0.75f;
        p.sprite = kExplosionSet;
        pool->slots.push_back(p);
      }
      scene.particles = std::move(pool);
    }
    if (chance(90)) {
      auto ship = std::make_unique<Ship>();
      ship->x = near_x();
      ship->y = near_y();
      ship->sprite = chance(5) ? pick(-1, 40) : kShipSet;
      ship->shield = pick(1, 4);
      ship->lives = pick(0, 3);
      ship->weapon = pick(0, 3);
      scene.ship = std::move(ship);
    }
    scene.random = static_cast<uint32_t>(pick(1, INT32_MAX));
    return scene;
  }

  // One run on a fresh platform, so that both runs read the same clock.
  Outcome run(const Scene& scene, void (*resolve)(GameState&)) {
    reset_platform();
    state.formation = copy_of(scene.formation);
    state.bullets = copy_of(scene.bullets);
    state.objects = copy_of(scene.objects);
    state.particles = copy_of(scene.particles);
    state.ship = copy_of(scene.ship);
    set_random_state(scene.random);
    resolve(state);
    return outcome_of(state);
  }
};

TEST_F(CollisionsDifferential, GridGivesWhatThePlainLoopsGiveOnRandomScenes) {
  int hits = 0;
  int spawned_objects = 0;
  size_t heard = 0;
  for (int round = 0; round < 400; ++round) {
    vary_sprites();
    const Scene scene = make_scene(round % 50 == 49);
    const Outcome want = run(scene, reference::resolve_collisions);
    const Outcome got = run(scene, resolve_collisions);
    const bool same = same_bits(want.aliens, got.aliens) && same_bits(want.bullets, got.bullets) &&
                      same_bits(want.objects, got.objects) &&
                      same_bits(want.particles, got.particles) && same_bits(want.ship, got.ship);
    ASSERT_TRUE(same) << "round " << round << ": "
                      << first_difference("aliens", want.aliens, got.aliens)
                      << first_difference("bullets", want.bullets, got.bullets)
                      << first_difference("objects", want.objects, got.objects)
                      << first_difference("particles", want.particles, got.particles)
                      << first_difference("ship", want.ship, got.ship);
    ASSERT_EQ(want.random, got.random) << "round " << round;
    ASSERT_EQ(want.clock, got.clock) << "round " << round << ": a different number of calls";
    ASSERT_EQ(want.sounds, got.sounds) << "round " << round;
    heard += want.sounds.size();
    // The scenes must really exercise the rules, or sameness proves nothing.
    if (scene.bullets) {
      for (size_t b = 1; b < want.bullets.size(); ++b) {
        if (scene.bullets->slots[b].damage > 0 && want.bullets[b].damage == 0) ++hits;
      }
    }
    if (scene.objects && want.objects.size() >= scene.objects->slots.size()) {
      for (size_t i = 1; i < want.objects.size(); ++i) {
        if (i >= scene.objects->slots.size() ||
            want.objects[i].kind != scene.objects->slots[i].kind) {
          ++spawned_objects;
        }
      }
    }
  }
  EXPECT_GT(hits, 2000);
  EXPECT_GT(spawned_objects, 100);
  EXPECT_GT(heard, 2000u);
}

}  // namespace
