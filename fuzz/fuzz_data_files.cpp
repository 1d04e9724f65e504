// Fuzzes the sprite list and the weapon table together: the input holds "data\sprites.txt",
// then a NUL byte, then "data\weapon.txt". Whatever counts and numbers they give, loading,
// animating, drawing the named sets and looking weapons up must stay inside the tables.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "assets/data_file.h"
#include "assets/sprites.h"
#include "assets/text.h"
#include "assets/weapons.h"
#include "platform/platform.h"
#include "platform/script/script_platform.h"
#include "state/game_state.h"

namespace {

std::filesystem::path scratch;

void remove_scratch() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
}

void write_game_file(std::string_view game_path, std::string_view bytes) {
  const std::filesystem::path path = host_path(game_path);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A 2 x 1 24-bit BMP, so sets named "s" have frames to load and draw.
std::string tiny_bmp() {
  const unsigned char bytes[] = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0,   54, 0,   0,  0, 40, 0,
                                 0,   0,   2,  0, 0, 0, 1, 0, 0, 0,   1,  0,   24, 0, 0,  0,
                                 0,   0,   8,  0, 0, 0, 0, 0, 0, 0,   0,  0,   0,  0, 0,  0,
                                 0,   0,   0,  0, 0, 0, 1, 2, 3, 255, 0,  255, 0,  0};
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Many sets that all name the frame file above would only make runs slow.
constexpr int32_t kMaxFuzzedSets = 64;

bool too_many_sets(std::string_view list) {
  std::FILE* memory =
      list.empty() ? nullptr : fmemopen(const_cast<char*>(list.data()), list.size(), "r");
  DataFile file(memory);
  return next_data_integer(file) > kMaxFuzzedSets;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zorblax-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  scratch = pattern;
  std::filesystem::current_path(scratch);
  std::atexit(remove_scratch);
  write_game_file("art\\s0.bmp", tiny_bmp());
  write_game_file("art\\s1.bmp", tiny_bmp());
  reset_script_platform(Script{});
  open_screen(320, 240, 32, 2, 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string_view sprites = input.substr(0, split);
  const std::string_view weapons =
      split == std::string_view::npos ? std::string_view{} : input.substr(split + 1);
  if (too_many_sets(sprites)) return 0;
  write_game_file("data\\sprites.txt", sprites);
  write_game_file("data\\weapon.txt", weapons);

  GameState state;
  load_sprites(state);
  load_weapons(state);
  const int32_t sets = sprite_count(state);
  const int32_t count = weapon_count(state);
  if (sets < 0 || sets > kMaxFuzzedSets) __builtin_trap();
  if (count < 0 || static_cast<size_t>(count) + 1 != state.weapons.size()) __builtin_trap();
  if (state.weapons[0].pickup_sprite != count) __builtin_trap();

  for (int i = 0; i < 3; ++i) {
    animate_sprites(state);
    for (int32_t set = -1; set <= sets + 1; ++set) {
      draw_sprite(state, set, set * 7 - 20, set * 5 - 10);
      draw_sprite_alpha(state, set, 300 - set, 230, set * 40 - 50);
    }
  }
  flip_sprite_clocks(state);
  flip_sprite_clocks(state);
  // The numbers the weapon table hands on name sprite sets; drawing them must stay safe too.
  for (int32_t w = -1; w <= count + 1; ++w) {
    const Weapon* weapon = find_weapon(state, w);
    if ((weapon != nullptr) != (w >= 1 && w <= count)) __builtin_trap();
    if (weapon == nullptr) continue;
    draw_sprite(state, weapon->pickup_sprite, weapon->damage, weapon->reserved);
    draw_sprite(state, weapon->bullet_sprite, weapon->bullet_speed, 100);
    draw_text(weapon->name, weapon->damage, weapon->bullet_speed, state);
  }
  free_sprites(state);
  return 0;
}
