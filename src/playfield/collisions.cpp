// Every collision rule of the game, once a frame: bullets against the ship, the aliens, the
// barriers and the saucer, then barriers against aliens and pickups against the ship.
//
// The rules read as "every bullet against every alien and object", but the cost must follow
// what actually meets: each frame the boxes of the live aliens and of the barriers and saucers
// are worked out once and put in a coarse grid, and a bullet or barrier is tested only against
// the few boxes in the grid cells it covers. The order of everything that happens (which alien
// a bullet hits, the particles and pickups spawned, every random draw) stays that of the plain
// loops over the slots.
#include "playfield/collisions.h"

#include <cstdint>
#include <vector>

#include "assets/sounds.h"
#include "assets/sprites.h"
#include "assets/stored_time.h"
#include "platform/platform.h"
#include "playfield/box_grid.h"
#include "playfield/boxes.h"
#include "playfield/bullets.h"
#include "playfield/formation.h"
#include "playfield/objects.h"
#include "playfield/particles.h"
#include "playfield/ship.h"
#include "playfield/units.h"
#include "state/game_state.h"

namespace {

constexpr int32_t kExplosionBurst = 20;
// Pickups fall at these speeds, in pixels per second.
constexpr int32_t kWeaponPickupFall = 25;
constexpr int32_t kLifePickupFall = 100;

// Sprite sizes in tenths, looked up once a frame for every set of the catalogue.
class SpriteBoxes {
 public:
  // As sprite_width and sprite_height give them: sets beyond the catalogue's count have none.
  void build(const GameState& state) {
    state_ = &state;
    sizes_.assign(state.sprites.size(), {0, 0});
    const auto count = static_cast<size_t>(sprite_count(state));
    for (size_t s = 1; s <= count; ++s) {
      sizes_[s] = {to_tenths(static_cast<int32_t>(state.sprites[s].width)),
                   to_tenths(static_cast<int32_t>(state.sprites[s].height))};
    }
  }

  // Boxes hold 32-bit corners, as every stored position is: an alien's origin plus its offset
  // beyond that range wraps into it rather than saturating.
  Box box(int64_t x, int64_t y, int32_t sprite) const {
    Box b{static_cast<int32_t>(x), static_cast<int32_t>(y), 0, 0};
    if (sprite >= 0 && static_cast<size_t>(sprite) < sizes_.size()) {
      b.w = sizes_[static_cast<size_t>(sprite)].first;
      b.h = sizes_[static_cast<size_t>(sprite)].second;
    } else {
      b.w = to_tenths(sprite_width(*state_, sprite));
      b.h = to_tenths(sprite_height(*state_, sprite));
    }
    return b;
  }

 private:
  const GameState* state_ = nullptr;
  std::vector<std::pair<int32_t, int32_t>> sizes_;
};

// What one frame's collisions work from. Kept between frames only so that its buffers are
// not allocated again every frame; every field is rebuilt at the start of each.
struct FrameBoxes {
  SpriteBoxes sprites;
  BoxGrid aliens;    // live aliens at the frame's start, by cell slot
  BoxGrid blockers;  // barriers and saucers at the frame's start, by object slot
  bool has_ship = false;
  Box ship;
  std::vector<int32_t> found;
};

// Nothing the collisions do moves a thing or brings one back: aliens only die, barriers and
// saucers only go (a pickup spawned into a full pool may take one's slot), so boxes taken at
// the start hold for the whole frame, and liveness is looked at again when a box is met.
void build_frame_boxes(const GameState& state, FrameBoxes& boxes) {
  boxes.sprites.build(state);
  boxes.aliens.clear();
  if (state.formation) {
    const Formation& f = *state.formation;
    for (int32_t k = 1; k <= f.count(); ++k) {
      const Alien& alien = f.cells[static_cast<size_t>(k)];
      if (alien.hp > 0) {
        const ScreenPoint at = alien_position(f, alien);
        boxes.aliens.add(boxes.sprites.box(at.x, at.y, alien.sprite), k);
      }
    }
  }
  const int64_t bullets = state.bullets ? state.bullets->count() : 0;
  const int64_t objects = state.objects ? state.objects->count() : 0;
  boxes.aliens.build(bullets + objects);
  boxes.blockers.clear();
  if (state.objects) {
    const ObjectPool& pool = *state.objects;
    for (int32_t i = 1; i <= pool.count(); ++i) {
      const FieldObject& o = pool.slots[static_cast<size_t>(i)];
      if (o.kind == ObjectKind::kBarrier || o.kind == ObjectKind::kSaucer) {
        boxes.blockers.add(boxes.sprites.box(o.x, o.y, o.sprite), i);
      }
    }
  }
  boxes.blockers.build(bullets);
  boxes.has_ship = state.ship != nullptr;
  if (state.ship) boxes.ship = boxes.sprites.box(state.ship->x, state.ship->y, state.ship->sprite);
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
  const ScreenPoint at = alien_position(f, alien);
  spawn_particles(state, kExplosionBurst, to_pixel(at.x), to_pixel(at.y), kExplosionSet);
}

void hit_ship(GameState& state, const FrameBoxes& boxes, const Box& shot, Bullet& bullet) {
  if (!boxes_overlap(shot, boxes.ship)) return;
  Ship& ship = *state.ship;
  ship.shield = lowered(ship.shield, bullet.damage);
  // A fatal hit shows no flash: the ship's next step takes the life.
  if (ship.shield > 0) {
    ship.hit_time = stored_clock();
    play_sound(kSoundShipHit);
  }
  bullet.damage = 0;
}

// Only the first live alien a bullet overlaps, in slot order, is hit: the bullet is spent on it.
void hit_aliens(GameState& state, const FrameBoxes& boxes, const Box& shot, Bullet& bullet) {
  Formation& f = *state.formation;
  const int32_t found = boxes.aliens.first(
      shot, [&](const BoxGrid::Entry& e) { return f.cells[static_cast<size_t>(e.slot)].hp > 0; });
  if (found < 0) return;
  Alien& alien = f.cells[static_cast<size_t>(boxes.aliens.entry(found).slot)];
  alien.hp = lowered(alien.hp, bullet.damage);
  bullet.damage = 0;
  if (alien.hp >= 1) {
    play_sound(kSoundAlienHit);
    return;
  }
  explode_alien(state, f, alien);
  // No draw at all unless the pickup would be an upgrade.
  if (state.ship && state.ship->weapon < alien.drop_weapon) {
    if (std::floor(random_unit() * 10) == 1) {
      const ScreenPoint at = alien_position(f, alien);
      spawn_object(state, to_pixel(at.x), to_pixel(at.y), 0, kWeaponPickupFall,
                   ObjectKind::kWeaponPickup, alien.drop_weapon, alien.pickup_sprite);
    }
  }
}

// Barriers and saucers stop every bullet, even one just spent on the ship or an alien.
void hit_objects(GameState& state, FrameBoxes& boxes, const Box& shot, Bullet& bullet) {
  boxes.blockers.all(shot, boxes.found);
  for (const int32_t index : boxes.found) {
    const int32_t i = boxes.blockers.entry(index).slot;
    // Spawning a pickup may move the pool, so objects are looked up by slot each time.
    const FieldObject& o = state.objects->slots[static_cast<size_t>(i)];
    if (o.kind != ObjectKind::kBarrier && o.kind != ObjectKind::kSaucer) continue;
    if (o.kind == ObjectKind::kSaucer) {
      const int32_t x = to_pixel(o.x);
      const int32_t y = to_pixel(o.y);
      spawn_object(state, x, y, 0, kLifePickupFall, ObjectKind::kLifePickup, 1, kLifePickupSet);
      // In a full pool the pickup may have taken the saucer's own slot, and it must not
      // vanish with the saucer.
      FieldObject& saucer = state.objects->slots[static_cast<size_t>(i)];
      if (saucer.kind == ObjectKind::kSaucer) saucer.kind = ObjectKind::kFree;
      play_sound(kSoundSaucerDestroyed);
    } else {
      play_sound(kSoundBarrierHit);
    }
    bullet.damage = 0;
  }
}

void resolve_bullets(GameState& state, FrameBoxes& boxes) {
  if (!state.bullets) return;
  const int32_t count = state.bullets->count();
  for (int32_t b = 1; b <= count; ++b) {
    Bullet& bullet = state.bullets->slots[static_cast<size_t>(b)];
    if (bullet.damage <= 0) continue;
    const Box shot = boxes.sprites.box(bullet.x, bullet.y, bullet.sprite);
    if (bullet.owner == kAlienOwner) {
      if (state.ship) hit_ship(state, boxes, shot, bullet);
    } else if (bullet.owner == kShipOwner) {
      if (state.formation && !boxes.aliens.misses(shot)) hit_aliens(state, boxes, shot, bullet);
    }
    if (state.objects && !boxes.blockers.misses(shot)) hit_objects(state, boxes, shot, bullet);
  }
}

// A barrier goes on through the remaining aliens even once it has crumbled.
void crush_aliens(GameState& state, FrameBoxes& boxes, int32_t i) {
  Formation& f = *state.formation;
  FieldObject& barrier = state.objects->slots[static_cast<size_t>(i)];
  boxes.aliens.all(boxes.sprites.box(barrier.x, barrier.y, barrier.sprite), boxes.found);
  for (const int32_t index : boxes.found) {
    Alien& alien = f.cells[static_cast<size_t>(boxes.aliens.entry(index).slot)];
    if (alien.hp <= 0) continue;
    barrier.value = lowered(barrier.value, alien.hp);
    if (barrier.value <= 0 && barrier.kind != ObjectKind::kFree) {
      barrier.kind = ObjectKind::kFree;
      play_sound(kSoundBarrierDestroyed);
    }
    alien.hp = 0;
    explode_alien(state, f, alien);
  }
}

void collect_pickup(GameState& state, const FrameBoxes& boxes, FieldObject& o) {
  if (!boxes_overlap(boxes.sprites.box(o.x, o.y, o.sprite), boxes.ship)) return;
  Ship& ship = *state.ship;
  if (o.kind == ObjectKind::kLifePickup) {
    play_sound(kSoundLifePickup);
    ship.lives = lowered(ship.lives, -static_cast<int64_t>(o.value));
  } else if (o.kind == ObjectKind::kWeaponPickup) {
    play_sound(kSoundWeaponPickup);
    ship.weapon = o.value;  // even a lower weapon is taken
  }
  o.kind = ObjectKind::kFree;
}

void resolve_objects(GameState& state, FrameBoxes& boxes) {
  if (!state.objects) return;
  const int32_t count = state.objects->count();
  for (int32_t i = 1; i <= count; ++i) {
    const ObjectKind kind = state.objects->slots[static_cast<size_t>(i)].kind;
    if (kind == ObjectKind::kBarrier) {
      if (state.formation) crush_aliens(state, boxes, i);
    } else if (kind != ObjectKind::kFree) {
      if (state.ship) collect_pickup(state, boxes, state.objects->slots[static_cast<size_t>(i)]);
    }
  }
}

}  // namespace

void resolve_collisions(GameState& state) {
  static FrameBoxes boxes;
  build_frame_boxes(state, boxes);
  resolve_bullets(state, boxes);
  resolve_objects(state, boxes);
}
