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

// Writes the icon as an 8-bit RGBA PNG file, stored without compression.
bool write_icon_png(const std::vector<uint32_t>& icon, int size, const std::string& path);

// Writes the icon as a C++ header defining kWindowIconSize and kWindowIcon (its pixels), for a
// program that shows its icon without reading a file.
bool write_icon_header(const std::vector<uint32_t>& icon, int size, const std::string& source,
                       const std::string& path);
