// Shared helpers of the asset tests: files written by their game paths into the working
// directory (a ScratchWorkingDir) and a tiny 24-bit BMP writer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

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
  return bmp24(width, height, std::vector<uint32_t>(size_t{width} * height, colour));
}
