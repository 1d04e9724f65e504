// The bullet pool: a shot takes the lowest spent slot or grows the pool by one, and each step
// moves the live bullets and spends those that leave the field at the top or the bottom.
#include "playfield/bullets.h"

#include "assets/sprites.h"
#include "assets/stored_time.h"
#include "platform/platform.h"
#include "playfield/slots.h"
#include "playfield/units.h"
#include "state/game_state.h"

namespace {

// The screen's 240 rows in tenths of a pixel, by its fixed size rather than screen_h.
constexpr int32_t kFieldBottom = kScreenHeight * 10;

}  // namespace

void create_bullets(GameState& state) {
  state.bullets = std::make_unique<BulletPool>();
}

void fire_bullet(GameState& state, int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t damage,
                 int32_t sprite, int32_t owner) {
  if (!state.bullets) return;
  BulletPool& pool = *state.bullets;
  // A shot restarts the gate of the whole pool.
  pool.step_time = stored_clock();
  // At the cap every slot is live, and the shot replaces the bullet in the last one.
  Bullet& b = claim_slot(pool, kMaxBullets, [](const Bullet& it) { return it.damage <= 0; });
  b.x = to_tenths(x);
  b.y = to_tenths(y);
  b.vx = to_tenths(vx);
  b.vy = to_tenths(vy);
  b.damage = damage;
  b.sprite = sprite;
  b.owner = owner;
}

void update_bullets(GameState& state) {
  if (!state.bullets) return;
  BulletPool& pool = *state.bullets;
  step_when_due(pool.step_time, [&pool](float dt) {
    for (Bullet& b : pool.items()) {
      if (b.damage <= 0) continue;
      b.x = moved(b.x, b.vx, dt);
      b.y = moved(b.y, b.vy, dt);
      // Only the vertical edges spend a bullet; one exactly on an edge flies on.
      if (b.y < 0) b.damage = 0;
      if (b.y > kFieldBottom) b.damage = 0;
    }
  });
}

// As draw_sprite for each live bullet, with the image looked up again only when the set
// changes from one bullet to the next.
void draw_bullets(GameState& state) {
  if (!state.bullets) return;
  bool looked_up = false;
  int32_t set = 0;
  const uint32_t* image = nullptr;
  for (const Bullet& b : state.bullets->items()) {
    if (b.damage <= 0) continue;
    if (!looked_up || b.sprite != set) {
      set = b.sprite;
      image = sprite_image(state, set);
      looked_up = true;
    }
    if (image != nullptr) blit_keyed(image, to_pixel(b.x), to_pixel(b.y));
  }
}

void flip_bullet_clock(GameState& state) {
  if (!state.bullets) return;
  flip_clock(state.bullets->step_time);
}

void free_bullets(GameState& state) {
  state.bullets.reset();
}
