// Fuzzes the BMP reader through the sprite catalogue's frame loader: frame 0 decides the slot
// size, later frames that are larger, taller or cut short must stay inside their slots, and
// drawing whatever was loaded, with the frames' tables of opaque runs, must stay inside the page.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/sprites.h"
#include "platform/platform.h"
#include "platform/script/script_platform.h"
#include "state/game_state.h"

namespace {

std::filesystem::path scratch;

void remove_scratch() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
}

void write_file(const std::string& game_path, const std::string& bytes) {
  std::ofstream(host_path(game_path), std::ios::binary) << bytes;
}

uint32_t read_le32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) {
    if (at + i < bytes.size())
      value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
  }
  return value;
}

void write_le32(std::string& bytes, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i) {
    bytes[at + i] = static_cast<char>(value >> (8 * i));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zorblax-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  scratch = pattern;
  std::filesystem::current_path(scratch);
  std::atexit(remove_scratch);
  reset_script_platform(Script{});
  open_screen(320, 240, 32, 2, 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t control = data[0];
  const std::string bmp(reinterpret_cast<const char*>(data + 1), size - 1);
  const uint32_t width = read_le32(bmp, 18);
  const uint32_t height = read_le32(bmp, 22);
  // Large accepted frames only make runs slow; their refusal above the limit is still fuzzed.
  if (width <= kMaxFrameSide && height <= kMaxFrameSide &&
      static_cast<uint64_t>(width) * height > (1u << 18)) {
    return 0;
  }

  // Frame 0 as given; frame 1 wider and frame 2 taller than their slots; frame 3 cut short.
  std::string wider = bmp;
  write_le32(wider, 18, width + 1);
  std::string taller = bmp;
  write_le32(taller, 22, height * 2 + 1);
  write_file("f0.bmp", bmp);
  write_file("f1.bmp", wider);
  write_file("f2.bmp", taller);
  write_file("f3.bmp", bmp.substr(0, bmp.size() / 2));

  // The reader on its own, into a slot of a size the input chooses.
  std::vector<uint32_t> slot(1 + (control >> 2) * 3u);
  load_bmp("f0.bmp", slot.data(), slot.size());

  GameState state;
  state.sprites.resize(2);
  state.sprites[0].last_frame = 1;
  SpriteSet& set = state.sprites[1];
  const auto last = static_cast<uint8_t>(control & 3);
  load_sprite_frames(set, "f", last);
  if (set.width > kMaxFrameSide || set.height > kMaxFrameSide) __builtin_trap();
  for (int16_t frame = -1; frame <= static_cast<int16_t>(last) + 1; ++frame) {
    set.frame = frame;
    draw_sprite(state, 1, -3, -2);
    draw_sprite(state, 1, 310, 230);
    draw_sprite(state, 1, 5, 7);
    draw_sprite_alpha(state, 1, 5, 7, control);
  }
  free_sprites(state);
  return 0;
}
