// Field objects: barriers, the saucer and the falling pickups, in one pool of at most 100
// slots, each object stepping on its own clock.
#pragma once

#include <cstdint>

#include "playfield/slots.h"

struct GameState;

// What a slot holds; kFree marks a slot open for the next spawn.
enum class ObjectKind : int32_t {
  kFree = 0,
  kWeaponPickup = 2,
  kBarrier = 3,
  kLifePickup = 4,
  kSaucer = 5,
};

struct FieldObject {
  int32_t x = 0;  // tenths of a pixel
  int32_t y = 0;
  int32_t vx = 0;  // tenths of a pixel per second
  int32_t vy = 0;
  ObjectKind kind = ObjectKind::kFree;
  int32_t sprite = 0;
  // One number whose meaning is the kind's: the weapon a weapon pickup gives, a barrier's
  // strength (lowered by the hit points of every alien that touches it), the lives a life
  // pickup gives; a saucer's is never read.
  int32_t value = 0;
  float step_time = 0;
};

inline constexpr int32_t kMaxObjects = 100;

// Each object keeps its own step time, so the header slot holds only the count.
struct ObjectPool : SlotPool<FieldObject> {};

void create_objects(GameState& state);
void spawn_object(GameState& state, int32_t x, int32_t y, int32_t vx, int32_t vy, ObjectKind kind,
                  int32_t value, int32_t sprite);
void update_objects(GameState& state);
void draw_objects(GameState& state);
void flip_object_clocks(GameState& state);
void free_objects(GameState& state);
