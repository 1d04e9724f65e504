// The one record all of the game's state hangs off, and the start-up and page helpers that
// every screen loop uses. Every game operation takes it by reference.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "assets/sprites.h"
#include "assets/weapons.h"
#include "playfield/bullets.h"
#include "playfield/formation.h"
#include "playfield/objects.h"
#include "playfield/particles.h"
#include "playfield/ship.h"
#include "playfield/stars.h"

struct GameState {
  int32_t screen_w = 0;
  int32_t screen_h = 0;
  int8_t page = 0;  // the page shown by the last flip; drawing goes to the other one
  int32_t level = 0;
  int32_t fps = 0;
  int32_t frame_count = 0;
  int32_t aliens_alive = 0;
  float clock = 0;
  float cleared_at = 0;
  int8_t fullscreen = 0;
  // Slot 0 is the header slot; its last_frame holds the number of sets.
  std::vector<SpriteSet> sprites;
  // The play pools exist only while a game runs; a pool that does not exist is null.
  std::unique_ptr<ParticlePool> particles;
  std::unique_ptr<BulletPool> bullets;
  std::unique_ptr<Ship> ship;
  std::unique_ptr<Formation> formation;
  std::unique_ptr<ObjectPool> objects;
  // Slot 0 is the header slot; its pickup_sprite holds the number of weapons.
  std::vector<Weapon> weapons;
  std::unique_ptr<StarField> stars;
};

void init_game(GameState& state);
void set_screen_mode(GameState& state);
void wait_keys_released(int first, int last);
void flip_pages(GameState& state);
