// Every collision rule of the game, once a frame: bullets against the ship, the aliens, the
// barriers and the saucer, then barriers against aliens and pickups against the ship.
#include "playfield/collisions.h"

#include <cmath>
#include <cstdint>

#include "assets/sprites.h"
#include "assets/stored_time.h"
#include "platform/platform.h"
#include "playfield/boxes.h"
#include "playfield/bullets.h"
#include "playfield/formation.h"
#include "playfield/objects.h"
#include "playfield/particles.h"
#include "playfield/ship.h"
#include "playfield/units.h"
#include "shell/game_state.h"

namespace {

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
  const ScreenPoint at = alien_position(f, alien);
  return box_of(state, at.x, at.y, alien.sprite);
}

// Shields and hit points come down by amounts from the data files; saturate rather than wrap.
int32_t lowered(int32_t value, int64_t by) {
  const int64_t result = value - by;
  if (result < INT32_MIN) return INT32_MIN;
  if (result > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(result);
}

void explode_alien(GameState& state, const Formation& f, const Alien& alien) {
  const ScreenPoint at = alien_position(f, alien);
  spawn_particles(state, kExplosionBurst, to_pixel(at.x), to_pixel(at.y), kExplosionSet);
}

void hit_ship(GameState& state, Bullet& bullet) {
  Ship& ship = *state.ship;
  if (!overlap(box_of(state, bullet.x, bullet.y, bullet.sprite),
               box_of(state, ship.x, ship.y, ship.sprite))) {
    return;
  }
  ship.shield = lowered(ship.shield, bullet.damage);
  // A fatal hit shows no flash: the ship's next step takes the life.
  if (ship.shield > 0) ship.hit_time = stored_clock();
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
    bullet.damage = 0;
    if (alien.hp >= 1) continue;
    explode_alien(state, f, alien);
    // No draw at all unless the pickup would be an upgrade.
    if (state.ship && state.ship->weapon < alien.drop_weapon) {
      if (std::floor(random_unit() * 10) == 1) {
        const ScreenPoint at = alien_position(f, alien);
        spawn_object(state, to_pixel(at.x), to_pixel(at.y), 0, kWeaponPickupFall, kWeaponPickup,
                     alien.drop_weapon, alien.pickup_sprite);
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
    if (o.kind != kBarrier && o.kind != kSaucer) continue;
    if (!overlap(shot, box_of(state, o.x, o.y, o.sprite))) continue;
    if (o.kind == kSaucer) {
      const int32_t x = to_pixel(o.x);
      const int32_t y = to_pixel(o.y);
      spawn_object(state, x, y, 0, kLifePickupFall, kLifePickup, 1, kLifePickupSet);
      // In a full pool the pickup may have taken the saucer's own slot, and it must not
      // vanish with the saucer.
      FieldObject& saucer = state.objects->slots[i];
      if (saucer.kind == kSaucer) saucer.kind = kFree;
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
    if (barrier.value <= 0) barrier.kind = kFree;
    alien.hp = 0;
    explode_alien(state, f, alien);
  }
}

void collect_pickup(GameState& state, FieldObject& o) {
  Ship& ship = *state.ship;
  if (!overlap(box_of(state, o.x, o.y, o.sprite), box_of(state, ship.x, ship.y, ship.sprite))) {
    return;
  }
  if (o.kind == kLifePickup) ship.lives = lowered(ship.lives, -static_cast<int64_t>(o.value));
  // Even a lower weapon is taken.
  if (o.kind == kWeaponPickup) ship.weapon = o.value;
  o.kind = kFree;
}

void resolve_objects(GameState& state) {
  if (!state.objects) return;
  const int32_t count = state.objects->count();
  for (int32_t i = 1; i <= count; ++i) {
    const int32_t kind = state.objects->slots[i].kind;
    if (kind == kBarrier) {
      if (state.formation) crush_aliens(state, i);
    } else if (kind != kFree) {
      if (state.ship) collect_pickup(state, state.objects->slots[i]);
    }
  }
}

}  // namespace

void resolve_collisions(GameState& state) {
  resolve_bullets(state);
  resolve_objects(state);
}
