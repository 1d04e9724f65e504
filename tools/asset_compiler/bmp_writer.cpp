// BMP encoding for the asset compiler. Palette depths take the legend as the colour table, in
// legend order, so a frame's palette index is its character's place in the legend.
#include "bmp_writer.h"

namespace {

void put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
  put16(out, value & 0xFFFFu);
  put16(out, value >> 16);
}

// One row of pixels, packed from the most significant bits for 1 and 4 bits per pixel.
std::vector<uint8_t> encode_row(const ArtSource& art, const std::string& row) {
  std::vector<uint8_t> bytes;
  const int bits = art.bits;
  if (bits <= 8) {
    const int per_byte = 8 / bits;
    bytes.assign((row.size() + per_byte - 1) / per_byte, 0);
    for (size_t x = 0; x < row.size(); ++x) {
      const auto index = static_cast<uint32_t>(art.colour_index(row[x]));
      const int shift = 8 - bits * static_cast<int>(x % per_byte + 1);
      bytes[x / per_byte] |= static_cast<uint8_t>(index << shift);
    }
  } else {
    for (char key : row) {
      const uint32_t rgb = art.legend[static_cast<size_t>(art.colour_index(key))].rgb;
      bytes.push_back(static_cast<uint8_t>(rgb));
      bytes.push_back(static_cast<uint8_t>(rgb >> 8));
      bytes.push_back(static_cast<uint8_t>(rgb >> 16));
      // The fourth byte carries no colour; 0xFF shows that readers pass it through untouched.
      if (bits == 32) bytes.push_back(0xFF);
    }
  }
  while (bytes.size() % 4 != 0) bytes.push_back(0);
  return bytes;
}

}  // namespace

std::vector<uint8_t> encode_bmp(const ArtSource& art, size_t index) {
  const ArtFrame& frame = art.frames[index];
  const auto width = static_cast<uint32_t>(art.width());
  const auto height = static_cast<uint32_t>(art.height());
  const uint32_t colours = art.bits <= 8 ? static_cast<uint32_t>(art.legend.size()) : 0;
  const uint32_t pixel_offset = 14 + 40 + 4 * colours;
  const uint32_t row_bytes = (width * static_cast<uint32_t>(art.bits) + 31) / 32 * 4;
  const uint32_t image_bytes = row_bytes * height;

  std::vector<uint8_t> out;
  out.reserve(pixel_offset + image_bytes);
  out.push_back('B');
  out.push_back('M');
  put32(out, pixel_offset + image_bytes);
  put32(out, 0);
  put32(out, pixel_offset);

  put32(out, 40);
  put32(out, width);
  put32(out, height);  // positive: rows stored bottom-up
  put16(out, 1);
  put16(out, static_cast<uint32_t>(art.bits));
  put32(out, 0);  // uncompressed
  put32(out, image_bytes);
  put32(out, 2835);  // 72 dots per inch
  put32(out, 2835);
  put32(out, colours);
  put32(out, 0);

  for (uint32_t i = 0; i < colours; ++i) {
    const uint32_t rgb = art.legend[i].rgb;
    out.push_back(static_cast<uint8_t>(rgb));
    out.push_back(static_cast<uint8_t>(rgb >> 8));
    out.push_back(static_cast<uint8_t>(rgb >> 16));
    out.push_back(0);
  }
  for (size_t y = height; y-- > 0;) {
    const std::vector<uint8_t> row = encode_row(art, frame.rows[y]);
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}
