// Field objects: one pool of at most 100 slots for barriers, the saucer and the pickups; each
// object steps on its own clock and is retired once it leaves the screen sideways.
#include "playfield/objects.h"

#include "assets/sounds.h"
#include "assets/sprites.h"
#include "assets/stored_time.h"
#include "platform/platform.h"
#include "playfield/slots.h"
#include "playfield/units.h"
#include "state/game_state.h"

void create_objects(GameState& state) {
  state.objects = std::make_unique<ObjectPool>();
}

void spawn_object(GameState& state, int32_t x, int32_t y, int32_t vx, int32_t vy, ObjectKind kind,
                  int32_t value, int32_t sprite) {
  if (!state.objects) return;
  ObjectPool& pool = *state.objects;
  // A full pool gives up its last object to the new one.
  FieldObject& o = claim_slot(pool, kMaxObjects,
                              [](const FieldObject& it) { return it.kind == ObjectKind::kFree; });
  o.x = to_tenths(x);
  o.y = to_tenths(y);
  o.vx = to_tenths(vx);
  o.vy = to_tenths(vy);
  o.kind = kind;
  o.value = value;
  o.step_time = stored_clock();
  o.sprite = sprite;
}

void update_objects(GameState& state) {
  if (!state.objects) return;
  const int64_t screen_right = static_cast<int64_t>(state.screen_w) * 10;
  for (FieldObject& o : state.objects->items()) {
    if (o.kind == ObjectKind::kFree) continue;
    if (o.kind == ObjectKind::kSaucer) hold_sound(kSoundSaucer);
    step_when_due(o.step_time, [&](float elapsed) {
      o.x = moved(o.x, o.vx, elapsed);
      o.y = moved(o.y, o.vy, elapsed);
      // Only the sides retire an object; a missed pickup falls on below the screen.
      if (o.x > screen_right) o.kind = ObjectKind::kFree;
      const int64_t width = static_cast<int64_t>(sprite_width(state, o.sprite)) * 10;
      if (static_cast<int64_t>(o.x) + width < 0) o.kind = ObjectKind::kFree;
    });
  }
}

void draw_objects(GameState& state) {
  if (!state.objects) return;
  for (const FieldObject& o : state.objects->items()) {
    if (o.kind != ObjectKind::kFree) draw_sprite(state, o.sprite, to_pixel(o.x), to_pixel(o.y));
  }
}

void flip_object_clocks(GameState& state) {
  if (!state.objects) return;
  for (FieldObject& o : state.objects->items()) flip_clock(o.step_time);
}

void free_objects(GameState& state) {
  state.objects.reset();
}
