// The two tables GameState holds by value: the sprite catalogue's sets and the weapon rows.
// Their loaders and lookups live in assets/; the records sit here so the state can own them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SpriteSet {
  // One zero-filled block of last_frame + 1 frame slots of width x height + 1 words each.
  std::vector<uint32_t> frames;
  // Entry i points at frame slot i inside `frames`.
  std::vector<const uint32_t*> frame_images;
  // The frames' tables of opaque runs (find_opaque_runs), one after another; entry i of
  // frame_runs points at frame i's table inside `runs`, or is nullptr where it has none. Sets
  // made by hand may leave both empty.
  std::vector<uint16_t> runs;
  std::vector<const uint16_t*> frame_runs;
  uint32_t width = 0;
  uint32_t height = 0;
  int16_t frame = 0;
  // Number of the last frame; in the catalogue's header slot, the number of sets.
  int16_t last_frame = 0;
  float frame_time = 0;

  SpriteSet() = default;
  SpriteSet(SpriteSet&&) noexcept = default;
  SpriteSet& operator=(SpriteSet&&) noexcept = default;
  // frame_images and frame_runs point into frames and runs, so a copy would point into the
  // original.
  SpriteSet(const SpriteSet&) = delete;
  SpriteSet& operator=(const SpriteSet&) = delete;
};

struct Weapon {
  int32_t damage = 0;
  int32_t bullet_speed = 0;
  // In the table's header slot: the number of weapons.
  int32_t pickup_sprite = 0;
  int32_t bullet_sprite = 0;
  int32_t reserved = 0;
  float fire_interval = 0;
  std::string name;
};
