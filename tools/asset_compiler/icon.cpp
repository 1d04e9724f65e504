// Icons for the desktop and for the window, made at build time from the ship's own art.
#include "icon.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <fstream>

// Enlarges one sprite frame into a square picture and encodes such pictures as PNG, as ICO or as a
// C++ header holding an array. The picture passes between the functions as 0xAARRGGBB words, row
// by row from the top, and an empty vector is how the rendering and encoding steps report failure.
// The ICO encoder stores each image as a complete PNG, so both formats share one pixel path. The
// functions that write files check or encode their input before opening the output, so rejected
// input leaves an existing file untouched.
std::vector<uint32_t> render_icon(const ArtSource& art, size_t frame, int size) {
  const int w = art.width();
  const int h = art.height();
  if (frame >= art.frames.size() || w <= 0 || h <= 0 || w > size || h > size) return {};
  // The checks above keep this at 1 or more. A 20 by 10 frame in a 64 icon gets min(3, 6) = 3, so
  // it covers 60 by 30 pixels with left = 2 and top = 17.
  const int scale = std::min(size / w, size / h);
  const int left = (size - w * scale) / 2;
  const int top = (size - h * scale) / 2;
  std::vector<uint32_t> icon(static_cast<size_t>(size) * static_cast<size_t>(size), 0);
  const std::vector<std::string>& rows = art.frames[frame].rows;
  for (int y = 0; y < h * scale; ++y) {
    for (int x = 0; x < w * scale; ++x) {
      const int index =
          art.colour_index(rows[static_cast<size_t>(y / scale)][static_cast<size_t>(x / scale)]);
      if (index < 0) continue;
      const uint32_t rgb = art.legend[static_cast<size_t>(index)].rgb;
      // Undrawn pixels keep the initial 0, whose alpha is 0; drawn ones get alpha 0xFF, which
      // keeps solid black distinct from empty.
      if (rgb == kTransparentColour) continue;
      icon[static_cast<size_t>(top + y) * static_cast<size_t>(size) +
           static_cast<size_t>(left + x)] = 0xFF000000u | rgb;
    }
  }
  return icon;
}

namespace {

// PNG's chunk checksum: CRC-32 with the polynomial 0xEDB88320.
uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  // Inverting on entry undoes the inversion on return, so an earlier result passed as `crc`
  // continues the same checksum over further data.
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // The subtraction gives all ones when the low bit is set and 0 otherwise, applying the
    // polynomial without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Most significant byte first, as PNG fields and the zlib checksum need; the ICO fields use
// put_u32_le instead.
void put_u32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// `type` must have at least four characters. The length field counts the data alone, while the
// checksum covers type and data, hence `start` is taken after the length is written.
void put_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  put_u32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put_u32(out, crc32(out.data() + start, out.size() - start));
}

// The image data as a zlib stream of stored (uncompressed) deflate blocks: an icon is a few
// kilobytes either way, and the compiler needs no compression library.
std::vector<uint8_t> zlib_stored(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> out = {0x78, 0x01};
  // A stored block's length field has 16 bits. A 256-pixel icon has 256 * 1025 = 262400 raw bytes,
  // which makes four full blocks and a last one of 260.
  constexpr size_t kBlock = 65535;
  size_t at = 0;
  // The body runs at least once, so even empty input yields the final block that ends the stream.
  do {
    const size_t length = std::min(kBlock, raw.size() - at);
    const bool last = at + length == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<uint8_t>(length));
    out.push_back(static_cast<uint8_t>(length >> 8));
    // The length is repeated as its complement: 5 is stored as 05 00 FA FF.
    out.push_back(static_cast<uint8_t>(~length));
    out.push_back(static_cast<uint8_t>(~length >> 8));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
               raw.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  } while (at < raw.size());
  // Adler-32 over the raw bytes, not the block headers; reducing at each step keeps both sums
  // within 16 bits.
  uint32_t a = 1;
  uint32_t b = 0;
  for (const uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  put_u32(out, (b << 16) | a);
  return out;
}

}  // namespace

std::vector<uint8_t> encode_icon_png(const std::vector<uint32_t>& icon, int size) {
  // This also catches the empty vector of a failed render_icon when `size` is positive.
  if (icon.size() != static_cast<size_t>(size) * static_cast<size_t>(size)) return {};
  // Each row: filter type 0, then red, green, blue and alpha per pixel.
  std::vector<uint8_t> raw;
  raw.reserve(icon.size() * 4 + static_cast<size_t>(size));
  for (size_t i = 0; i < icon.size(); ++i) {
    if (i % static_cast<size_t>(size) == 0) raw.push_back(0);
    const uint32_t pixel = icon[i];
    raw.push_back(static_cast<uint8_t>(pixel >> 16));
    raw.push_back(static_cast<uint8_t>(pixel >> 8));
    raw.push_back(static_cast<uint8_t>(pixel));
    raw.push_back(static_cast<uint8_t>(pixel >> 24));
  }
  std::vector<uint8_t> header;
  put_u32(header, static_cast<uint32_t>(size));
  put_u32(header, static_cast<uint32_t>(size));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  put_chunk(file, "IHDR", header);
  put_chunk(file, "IDAT", zlib_stored(raw));
  put_chunk(file, "IEND", {});
  return file;
}

namespace {

bool write_file(const std::vector<uint8_t>& bytes, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

void put_u16_le(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void put_u32_le(std::vector<uint8_t>& out, uint32_t value) {
  put_u16_le(out, value & 0xFFFFu);
  put_u16_le(out, value >> 16);
}

}  // namespace

bool write_icon_png(const std::vector<uint32_t>& icon, int size, const std::string& path) {
  const std::vector<uint8_t> png = encode_icon_png(icon, size);
  return !png.empty() && write_file(png, path);
}

std::vector<uint8_t> encode_icon_ico(const std::vector<IconImage>& images) {
  if (images.empty() || images.size() > 0xFFFF) return {};
  std::vector<std::vector<uint8_t>> pngs;
  for (const IconImage& image : images) {
    // A directory entry has one byte per side, so 256, written as 0, is the largest size. One bad
    // image rejects the whole set.
    if (image.size <= 0 || image.size > 256) return {};
    pngs.push_back(encode_icon_png(image.pixels, image.size));
    if (pngs.back().empty()) return {};
  }
  // The directory: reserved, type 1 (icon), the count; then one 16-byte entry an image, whose
  // width and height bytes hold 0 for 256.
  std::vector<uint8_t> file;
  put_u16_le(file, 0);
  put_u16_le(file, 1);
  put_u16_le(file, static_cast<uint32_t>(images.size()));
  // Image data starts right after the directory: with two images the first PNG lies at 6 + 32 =
  // 38.
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const auto side = static_cast<uint8_t>(images[i].size == 256 ? 0 : images[i].size);
    file.insert(file.end(), {side, side, 0, 0});
    put_u16_le(file, 1);   // colour planes
    put_u16_le(file, 32);  // bits per pixel
    put_u32_le(file, static_cast<uint32_t>(pngs[i].size()));
    put_u32_le(file, offset);
    offset += static_cast<uint32_t>(pngs[i].size());
  }
  // Must follow the directory's order, since the offsets were summed in it.
  for (const std::vector<uint8_t>& png : pngs) file.insert(file.end(), png.begin(), png.end());
  return file;
}

bool write_icon_ico(const std::vector<IconImage>& images, const std::string& path) {
  const std::vector<uint8_t> ico = encode_icon_ico(images);
  return !ico.empty() && write_file(ico, path);
}

bool write_icon_header(const std::vector<uint32_t>& icon, int size, const std::string& source,
                       const std::string& path) {
  if (icon.size() != static_cast<size_t>(size) * static_cast<size_t>(size)) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "// The window's icon, made by zorblax-assets from " << source << ".\n"
      << "#pragma once\n\n#include <cstdint>\n\n"
      << "inline constexpr int kWindowIconSize = " << size << ";\n"
      << "inline constexpr uint32_t kWindowIcon[] = {";
  for (size_t i = 0; i < icon.size(); ++i) {
    // Each word takes 12 characters and a terminator, which fits the buffer.
    char word[16];
    std::snprintf(word, sizeof word, "0x%08Xu,", icon[i]);
    out << (i % 8 == 0 ? "\n    " : " ") << word;
  }
  out << "\n};\n";
  return static_cast<bool>(out);
}
