// The sprite catalogue: reads the sprite list and every frame file once, keeps each set's frames
// in one block of equal slots, and animates and draws sets by number. Set numbers and frame
// numbers come from data files, so they are checked here, where the tables are indexed.
#include "assets/sprites.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include "assets/data_file.h"
#include "assets/rounding.h"
#include "assets/stored_time.h"
#include "platform/platform.h"
#include "state/game_state.h"

namespace {

constexpr double kFrameSeconds = 0.1;

uint32_t read_le32(const std::array<unsigned char, 26>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// The set's current frame and its table of opaque runs. A set without frames, or a frame
// number that the sprite list's frame count made larger than the frames that were loaded, has
// no image and draws nothing.
const uint32_t* current_image(const GameState& state, int32_t number, const uint16_t*& runs) {
  const SpriteSet* set = find_sprite_set(state, number);
  if (set == nullptr || set->frame < 0) return nullptr;
  const auto frame = static_cast<size_t>(set->frame);
  if (frame >= set->frame_images.size()) return nullptr;
  runs = frame_runs(*set, frame);
  return set->frame_images[frame];
}

// Each frame's table goes after the others while the set stays within its budget; the
// pointers are taken once all are in place, since the vector moves as it grows.
void find_frame_runs(SpriteSet& set, size_t budget_bytes) {
  std::vector<size_t> starts(set.frame_images.size(), SIZE_MAX);
  std::vector<uint16_t> table;
  for (size_t k = 0; k < set.frame_images.size(); ++k) {
    if (!find_opaque_runs(set.frame_images[k], table)) continue;
    const size_t bytes =
        set.frames.size() * sizeof(uint32_t) + (set.runs.size() + table.size()) * sizeof(uint16_t);
    if (bytes > budget_bytes) continue;
    starts[k] = set.runs.size();
    set.runs.insert(set.runs.end(), table.begin(), table.end());
  }
  set.runs.shrink_to_fit();
  set.frame_runs.assign(set.frame_images.size(), nullptr);
  for (size_t k = 0; k < starts.size(); ++k) {
    if (starts[k] != SIZE_MAX) set.frame_runs[k] = set.runs.data() + starts[k];
  }
}

}  // namespace

SpriteListEntry read_sprite_list_entry(DataFile& file) {
  SpriteListEntry entry;
  entry.name = next_data_token(file);
  const double frames = parse_number(next_data_token(file));
  entry.last_frame = round_half_even(frames - 1);
  return entry;
}

std::string sprite_base_path(std::string_view name) {
  return kArtFolder + std::string(name);
}

std::string sprite_frame_path(std::string_view base_path, size_t frame) {
  return std::string(base_path) + std::to_string(frame) + ".bmp";
}

void read_frame_size(const std::string& game_path, uint32_t& width, uint32_t& height) {
  std::array<unsigned char, 26> bytes{};
  if (std::FILE* file = open_game_file(game_path, "rb")) {
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    (void)got;
    std::fclose(file);
  }
  width = read_le32(bytes, 18);
  height = read_le32(bytes, 22);
}

size_t sprite_block_bytes(uint32_t width, uint32_t height, size_t frames) {
  return (static_cast<size_t>(width) * height + 1) * frames * sizeof(uint32_t);
}

size_t sprite_set_bytes(const SpriteSet& set) {
  return set.frames.size() * sizeof(uint32_t) + set.runs.size() * sizeof(uint16_t);
}

const uint16_t* frame_runs(const SpriteSet& set, size_t frame) {
  return frame < set.frame_runs.size() ? set.frame_runs[frame] : nullptr;
}

size_t sprite_set_budget(size_t used_bytes) {
  if (used_bytes >= kCatalogueBudgetBytes) return 0;
  return std::min(kSetBudgetBytes, kCatalogueBudgetBytes - used_bytes);
}

void load_sprite_frames(SpriteSet& set, const std::string& base_path, uint8_t last,
                        size_t budget_bytes) {
  set.frames.clear();
  set.frame_images.clear();
  set.runs.clear();
  set.frame_runs.clear();
  set.width = 0;
  set.height = 0;
  set.frame = 0;
  set.last_frame = last;

  uint32_t width = 0;
  uint32_t height = 0;
  read_frame_size(sprite_frame_path(base_path, 0), width, height);
  // Checking each side first keeps width x height far from overflowing and the block bounded.
  if (width == 0 || height == 0 || width > kMaxFrameSide || height > kMaxFrameSide) return;

  const size_t slot_words = static_cast<size_t>(width) * height + 1;
  const size_t frame_count = static_cast<size_t>(last) + 1;
  // Each side is at most 4096 and there are at most 256 frames, so the product cannot overflow.
  if (sprite_block_bytes(width, height, frame_count) > budget_bytes) return;
  set.frames.assign(frame_count * slot_words, 0);
  set.frame_images.resize(frame_count);
  set.width = width;
  set.height = height;
  for (size_t k = 0; k < frame_count; ++k) {
    uint32_t* slot = set.frames.data() + k * slot_words;
    // load_bmp is told the slot's size, so a later frame larger than frame 0 is refused and
    // leaves its slot an empty image.
    load_bmp(sprite_frame_path(base_path, k), slot, slot_words);
    set.frame_images[k] = slot;
  }
  find_frame_runs(set, budget_bytes);
}

void load_sprites(GameState& state) {
  DataFile file(kSpriteListFile);
  int32_t count = next_data_integer(file);
  if (count < 0 || count > kMaxSpriteSets) count = 0;

  std::vector<SpriteSet> sprites(static_cast<size_t>(count) + 1);
  sprites[0].last_frame = static_cast<int16_t>(count);
  size_t used_bytes = 0;
  for (int32_t i = 1; i <= count; ++i) {
    SpriteSet& set = sprites[static_cast<size_t>(i)];
    const SpriteListEntry entry = read_sprite_list_entry(file);
    const int32_t last = entry.last_frame;
    // The frame range is 8-bit and last_frame 16-bit, as the list's format has always had it: a
    // count of 0 loads 256 frames and stays on frame 0. Frames beyond those loaded draw nothing.
    load_sprite_frames(set, sprite_base_path(entry.name), static_cast<uint8_t>(last),
                       sprite_set_budget(used_bytes));
    used_bytes += sprite_set_bytes(set);
    set.frame = 0;
    set.last_frame = static_cast<int16_t>(last);
    set.frame_time = stored_clock();
  }
  state.sprites = std::move(sprites);
}

void animate_sprites(GameState& state) {
  const int32_t count = sprite_count(state);
  for (int32_t i = 1; i <= count; ++i) {
    SpriteSet& set = state.sprites[static_cast<size_t>(i)];
    if (read_clock() - static_cast<double>(set.frame_time) > kFrameSeconds) {
      int32_t frame = set.frame + 1;
      if (frame > set.last_frame) frame = 0;
      set.frame = static_cast<int16_t>(frame);
      set.frame_time = stored_clock();
    }
  }
}

void flip_sprite_clocks(GameState& state) {
  const int32_t count = sprite_count(state);
  for (int32_t i = 1; i <= count; ++i) {
    SpriteSet& set = state.sprites[static_cast<size_t>(i)];
    flip_clock(set.frame_time);
  }
}

const uint32_t* sprite_image(const GameState& state, int32_t number) {
  const uint16_t* runs = nullptr;
  return current_image(state, number, runs);
}

void draw_sprite(GameState& state, int32_t set, int32_t x, int32_t y) {
  const uint16_t* runs = nullptr;
  if (const uint32_t* image = current_image(state, set, runs)) blit_keyed_runs(image, runs, x, y);
}

void draw_sprite_alpha(GameState& state, int32_t set, int32_t x, int32_t y, int32_t alpha) {
  if (alpha > 255) alpha = 255;
  if (alpha < 0) alpha = 0;
  const uint16_t* runs = nullptr;
  if (const uint32_t* image = current_image(state, set, runs)) {
    blit_blended_runs(image, runs, x, y, alpha);
  }
}

void free_sprites(GameState& state) {
  std::vector<SpriteSet>().swap(state.sprites);
}

int32_t sprite_count(const GameState& state) {
  if (state.sprites.empty()) return 0;
  const int32_t count = state.sprites[0].last_frame;
  const auto sets = static_cast<int32_t>(state.sprites.size() - 1);
  if (count < 0) return 0;
  return count < sets ? count : sets;
}

const SpriteSet* find_sprite_set(const GameState& state, int32_t set) {
  if (set < 1 || set > sprite_count(state)) return nullptr;
  return &state.sprites[static_cast<size_t>(set)];
}

int32_t sprite_width(const GameState& state, int32_t set) {
  const SpriteSet* found = find_sprite_set(state, set);
  return found != nullptr ? static_cast<int32_t>(found->width) : 0;
}

int32_t sprite_height(const GameState& state, int32_t set) {
  const SpriteSet* found = find_sprite_set(state, set);
  return found != nullptr ? static_cast<int32_t>(found->height) : 0;
}
