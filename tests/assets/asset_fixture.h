// Shared helpers of the asset tests: a scratch working directory that files can be written into
// by their game paths, a tiny 24-bit BMP writer, and sprite sets built in memory.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "assets/sprites.h"
#include "platform/platform.h"

// Makes a fresh directory the working directory for the life of the object, since the game
// opens its files relative to it.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    old_ = std::filesystem::current_path();
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zorblax-assets-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() {
    std::filesystem::current_path(old_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

 private:
  std::filesystem::path old_;
  std::filesystem::path path_;
};

// Writes a file where the game will look for the given game path.
inline void write_game_file(std::string_view game_path, const std::string& bytes) {
  const std::filesystem::path path = host_path(game_path);
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline void put_le(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// An uncompressed 24-bit BMP; pixels are 0xRRGGBB, top row first.
inline std::string bmp24(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels) {
  const uint32_t row_bytes = (width * 3 + 3) / 4 * 4;
  std::string out = "BM";
  put_le(out, 54 + row_bytes * height, 4);
  put_le(out, 0, 4);
  put_le(out, 54, 4);
  put_le(out, 40, 4);
  put_le(out, width, 4);
  put_le(out, height, 4);
  put_le(out, 1, 2);
  put_le(out, 24, 2);
  put_le(out, 0, 4);
  put_le(out, row_bytes * height, 4);
  for (int i = 0; i < 4; ++i) put_le(out, 0, 4);
  for (uint32_t row = height; row-- > 0;) {
    std::string line;
    for (uint32_t x = 0; x < width; ++x) put_le(line, pixels[row * width + x], 3);
    line.resize(row_bytes, '\0');
    out += line;
  }
  return out;
}

// A one-colour BMP of the given size.
inline std::string solid_bmp(uint32_t width, uint32_t height, uint32_t colour) {
  return bmp24(width, height, std::vector<uint32_t>(width * height, colour));
}

// A set whose frames are the given images (each width x height pixels, top row first), laid out
// in one block of equal slots as the catalogue lays them out.
inline SpriteSet make_set(uint32_t width, uint32_t height,
                          const std::vector<std::vector<uint32_t>>& images) {
  SpriteSet set;
  const size_t slot = static_cast<size_t>(width) * height + 1;
  set.frames.assign(slot * images.size(), 0);
  for (size_t k = 0; k < images.size(); ++k) {
    uint32_t* image = set.frames.data() + k * slot;
    image[0] = image_header(width, height);
    std::copy(images[k].begin(), images[k].end(), image + 1);
    set.frame_images.push_back(image);
  }
  set.width = width;
  set.height = height;
  set.last_frame = static_cast<int16_t>(images.size()) - 1;
  return set;
}

// A catalogue of the given sets, numbered from 1.
inline std::vector<SpriteSet> make_catalogue(std::vector<SpriteSet> sets) {
  std::vector<SpriteSet> sprites(1);
  sprites[0].last_frame = static_cast<int16_t>(sets.size());
  for (SpriteSet& set : sets) sprites.push_back(std::move(set));
  return sprites;
}
