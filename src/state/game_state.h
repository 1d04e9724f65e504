// The one record all of the game's state hangs off, and the page and key helpers every screen
// loop uses. Every game operation takes it by reference. It sits at the bottom of the game:
// it knows the play pools only by name, so every folder above can include it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "state/tables.h"

struct ParticlePool;
struct BulletPool;
struct Ship;
struct Formation;
struct ObjectPool;
struct StarField;

// Destroys a play pool through the function its maker recorded, so the pool's layout is
// needed only where the pool is made and used, never where a GameState ends. A pool made with
// std::make_unique records plain delete as it is moved in.
template <class Pool>
struct PoolRelease {
  void (*release)(Pool*) = nullptr;

  PoolRelease() = default;
  // Implicit, so a std::unique_ptr<Pool> moves into a PoolPtr<Pool>.
  PoolRelease(std::default_delete<Pool>)  // NOLINT(google-explicit-constructor)
      : release([](Pool* pool) { delete pool; }) {}
  void operator()(Pool* pool) const { release(pool); }
};
template <class Pool>
using PoolPtr = std::unique_ptr<Pool, PoolRelease<Pool>>;

// The screen the game is drawn for, in pixels: init_game gives it to `screen_w` and
// `screen_h`, and the few rules that are written for this size whatever those fields say (the
// play loop's clear, the bullets' bottom edge, the starfield's strip) take it from here.
inline constexpr int32_t kScreenWidth = 320;
inline constexpr int32_t kScreenHeight = 240;

struct GameState {
  int32_t screen_w = 0;
  int32_t screen_h = 0;
  int8_t page = 0;  // the page shown by the last flip; drawing goes to the other one
  int32_t level = 0;
  int32_t fps = 0;
  int32_t frame_count = 0;
  int32_t aliens_alive = 0;
  // A time mark, as a stored clock reading: during play, when the next frame-rate sample is
  // due; during a story scroll, when the scroll last stepped. The pause flips it with the
  // pools' step times.
  float clock = 0;
  float cleared_at = 0;
  int8_t fullscreen = 0;
  // Slot 0 is the header slot; its last_frame holds the number of sets.
  std::vector<SpriteSet> sprites;
  // The play pools exist only while a game runs; a pool that does not exist is null.
  PoolPtr<ParticlePool> particles;
  PoolPtr<BulletPool> bullets;
  PoolPtr<Ship> ship;
  PoolPtr<Formation> formation;
  PoolPtr<ObjectPool> objects;
  // Slot 0 is the header slot; its pickup_sprite holds the number of weapons.
  std::vector<Weapon> weapons;
  PoolPtr<StarField> stars;
};

void set_screen_mode(GameState& state);
void wait_keys_released(int first, int last);
void flip_pages(GameState& state);
