// Writing one frame of a sprite set as an uncompressed Windows BMP of the depth its source
// asks for, in the exact layout the game's reader accepts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "art_source.h"

// The file's bytes for frame `index` of the set: 14-byte file header, 40-byte information
// header, a colour table for 1, 4 and 8 bits, then the rows bottom-up, each padded to 4 bytes.
std::vector<uint8_t> encode_bmp(const ArtSource& art, size_t index);
