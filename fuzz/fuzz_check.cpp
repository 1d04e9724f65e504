// Fuzzes the content check on a small tree made from each input: the sprite list, the weapon
// table and the five level files as NUL-separated texts, then the bytes of the frame files that
// every set of the list finds. The check must report, never overflow or read out of bounds.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "assets/sprites.h"
#include "platform/platform.h"
#include "platform/script/script_platform.h"
#include "zorblax_tool/check.h"

namespace {

namespace fs = std::filesystem;

fs::path scratch;

void remove_scratch() {
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
}

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

uint32_t read_le32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i) {
    value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
  }
  return value;
}

constexpr const char* kTexts[] = {"data/sprites.txt", "data/weapon.txt", "data/m0.txt",
                                  "data/m1.txt",      "data/m2.txt",     "data/m3.txt",
                                  "data/m4.txt"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (fs::temp_directory_path() / "zorblax-fuzz-check-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  scratch = pattern;
  fs::current_path(scratch);
  std::atexit(remove_scratch);
  reset_script_platform(Script{});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fs::remove_all(scratch / "data");
  fs::remove_all(scratch / "art");
  fs::create_directories(scratch / "data");
  fs::create_directories(scratch / "art");
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  for (const char* name : kTexts) {
    const size_t end = rest.find('\0');
    write_file(scratch / name, rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  // What is left is a frame file. Large frames that a set's budget admits only make the runs
  // slow; frames too large for any set, and their refusal, are still fuzzed.
  const uint32_t width = read_le32(rest, 18);
  const uint32_t height = read_le32(rest, 22);
  if (width <= kMaxFrameSide && height <= kMaxFrameSide &&
      static_cast<uint64_t>(width) * height > (1u << 18) &&
      sprite_block_bytes(width, height, 1) <= kSetBudgetBytes) {
    return 0;
  }
  // Frames 0 and 1 of sets "a" and "b": the whole frame, and the same cut short.
  write_file(scratch / "art" / "a0.bmp", rest);
  write_file(scratch / "art" / "a1.bmp", rest.substr(0, rest.size() / 2));
  write_file(scratch / "art" / "b0.bmp", rest.substr(0, 54));
  const ContentReport report = check_content();
  if (report.frame_bytes > kCatalogueBudgetBytes) __builtin_trap();
  return 0;
}
