// The game's icon, drawn from one frame of its own art: the frame magnified by the largest whole
// factor that fits a square and centred on transparency, so the pixel art stays crisp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "art_source.h"

// size x size pixels, top row first, each 0xAARRGGBB: alpha 0 where the frame is transparent
// or outside it, 255 elsewhere. Empty when the frame is larger than the square.
std::vector<uint32_t> render_icon(const ArtSource& art, size_t frame, int size);

// The icon as an 8-bit RGBA PNG file, stored without compression; empty when the pixels are
// not size x size.
std::vector<uint8_t> encode_icon_png(const std::vector<uint32_t>& icon, int size);
bool write_icon_png(const std::vector<uint32_t>& icon, int size, const std::string& path);

// One square image of an icon file.
struct IconImage {
  int size = 0;
  std::vector<uint32_t> pixels;
};

// A Windows icon file holding each image as a PNG (as Windows reads them since Vista), for the
// game's executable to embed. Empty when there is no image or one is not 1 to 256 pixels square.
std::vector<uint8_t> encode_icon_ico(const std::vector<IconImage>& images);
bool write_icon_ico(const std::vector<IconImage>& images, const std::string& path);

// Writes the icon as a C++ header defining kWindowIconSize and kWindowIcon (its pixels), for a
// program that shows its icon without reading a file.
bool write_icon_header(const std::vector<uint32_t>& icon, int size, const std::string& source,
                       const std::string& path);
