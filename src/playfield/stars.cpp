// The starfield: stars drift down a strip three screens tall and wrap from its bottom to its
// top; only the top screen of the strip is ever visible.
#include "playfield/stars.h"

#include <algorithm>
#include <cmath>

#include "assets/stored_time.h"
#include "platform/platform.h"
#include "playfield/units.h"
#include "state/game_state.h"

namespace {

// The strip is as wide as the screen and three screens tall, by the screen's fixed size rather
// than screen_w and screen_h: only its top third is ever on the screen.
constexpr int32_t kStripWidth = kScreenWidth;
constexpr int32_t kStripHeight = 3 * kScreenHeight;

}  // namespace

void create_stars(GameState& state, int32_t n) {
  auto field = std::make_unique<StarField>();
  field->slots.resize(static_cast<size_t>(std::max(n, 0)) + 1);
  field->step_time = stored_clock();
  for (Star& star : field->items()) {
    const double r1 = random_unit();
    const double r2 = random_unit();
    const double r3 = random_unit();
    star.x = static_cast<int32_t>(std::floor(r1 * kStripWidth));
    star.y = static_cast<int32_t>(std::floor(r2 * kStripHeight));
    star.speed = static_cast<int32_t>(std::floor(r3 * 40)) + 20;
    // Faster stars are brighter: a grey of level 4 x speed.
    const uint32_t level = static_cast<uint32_t>(4 * star.speed);
    star.colour = (level << 16) | (level << 8) | level;
  }
  state.stars = std::move(field);
}

void update_stars(GameState& state) {
  if (!state.stars) return;
  StarField& field = *state.stars;
  step_when_due(field.step_time, [&field](float dt) {
    for (Star& star : field.items()) {
      star.y = moved(star.y, star.speed, dt);
      // One wrap per step; a star left beyond the strip after a long step comes back later.
      if (star.y > kStripHeight) star.y -= kStripHeight;
    }
  });
}

void draw_stars(GameState& state) {
  if (!state.stars) return;
  for (const Star& star : state.stars->items()) {
    put_pixel(star.x, star.y, star.colour);
  }
}

void flip_star_clock(GameState& state) {
  if (!state.stars) return;
  flip_clock(state.stars->step_time);
}

void free_stars(GameState& state) {
  state.stars.reset();
}
