// Loads the game's frame files: uncompressed Windows bitmaps with the 40-byte information
// header, at 1, 4, 8, 24 or 32 bits per pixel, converted once into the screen's pixel format.
// Whatever a file claims, nothing is read or written outside the slot and the file's bytes.
#include "platform/internal/bmp.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/internal/files.h"
#include "platform/platform.h"

namespace {

constexpr size_t kHeadersSize = 54;  // 14-byte file header + 40-byte information header

// A file that could not be opened: missing, or not a regular file at all.
BmpOutcome refused(FileRefusal refusal) {
  BmpOutcome outcome;
  const bool missing = refusal == FileRefusal::kMissing || refusal == FileRefusal::kCannotRead;
  outcome.fault = missing ? BmpFault::kCannotOpen : BmpFault::kNotAFile;
  outcome.value = static_cast<uint32_t>(refusal);
  return outcome;
}

uint32_t read_u16(const unsigned char* p) {
  return p[0] | (p[1] << 8);
}
uint32_t read_u32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

struct BmpHeader {
  uint32_t data_offset = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bits_per_pixel = 0;
};

BmpOutcome fault(BmpFault kind, uint32_t value = 0) {
  BmpOutcome outcome;
  outcome.fault = kind;
  outcome.value = value;
  return outcome;
}

// Reads and judges the two headers; leaves the file just past them.
BmpOutcome read_header(std::FILE* file, BmpHeader& header) {
  unsigned char bytes[kHeadersSize];
  const size_t got = std::fread(bytes, 1, kHeadersSize, file);
  if (got < 2 || bytes[0] != 'B' || bytes[1] != 'M') return fault(BmpFault::kNotBmp);
  if (got < kHeadersSize) return fault(BmpFault::kShortHeader, static_cast<uint32_t>(got));
  const uint32_t info_size = read_u32(bytes + 14);
  if (info_size != 40) return fault(BmpFault::kHeaderSize, info_size);
  header.data_offset = read_u32(bytes + 10);
  header.width = read_u32(bytes + 18);
  header.height = read_u32(bytes + 22);
  header.bits_per_pixel = read_u16(bytes + 28);
  const uint32_t compression = read_u32(bytes + 30);
  switch (header.bits_per_pixel) {
    case 1:
    case 4:
    case 8:
    case 24:
    case 32:
      break;
    default:
      return fault(BmpFault::kBitsPerPixel, header.bits_per_pixel);
  }
  if (compression != 0) return fault(BmpFault::kCompressed, compression);
  BmpOutcome outcome;
  outcome.width = header.width;
  outcome.height = header.height;
  // A negative height, read as unsigned, would be far too large anyway; naming it helps.
  if (header.height >= 0x80000000u)
    outcome.fault = BmpFault::kTopDown;
  else if (header.width > 0xFFFFu || header.height > 0xFFFFu)
    outcome.fault = BmpFault::kTooLarge;
  return outcome;
}

// Palette entries are as many 4-byte entries as fit between the headers and the pixels, at
// most 256. Entries the table lacks stay black, so no index can look outside it.
std::array<uint32_t, 256> read_palette(std::FILE* file, const BmpHeader& header) {
  std::array<uint32_t, 256> palette{};
  if (header.bits_per_pixel > 8 || header.data_offset <= kHeadersSize) return palette;
  const size_t entries = std::min<size_t>((header.data_offset - kHeadersSize) / 4, 256);
  unsigned char bytes[256 * 4];
  const size_t got = std::fread(bytes, 4, entries, file);
  for (size_t i = 0; i < got; ++i) {
    const unsigned char* entry = bytes + i * 4;
    palette[i] = entry[0] | (entry[1] << 8) | (entry[2] << 16);
  }
  return palette;
}

void convert_row(const unsigned char* bytes, uint32_t* out, uint32_t width, uint32_t bits,
                 const std::array<uint32_t, 256>& palette) {
  for (size_t x = 0; x < width; ++x) {
    switch (bits) {
      case 1:
        out[x] = palette[(bytes[x / 8] >> (7 - x % 8)) & 1u];
        break;
      case 4:
        out[x] = palette[(bytes[x / 2] >> (x % 2 ? 0 : 4)) & 0xFu];
        break;
      case 8:
        out[x] = palette[bytes[x]];
        break;
      case 24: {
        const unsigned char* p = bytes + x * 3;
        out[x] = p[0] | (p[1] << 8) | (p[2] << 16);
        break;
      }
      default:
        out[x] = read_u32(bytes + x * 4);
        break;
    }
  }
}

}  // namespace

BmpOutcome inspect_bmp(const std::string& host_file) {
  FileRefusal refusal = FileRefusal::kNone;
  const OpenedFile file = open_regular_file(host_file, "rb", &refusal);
  if (!file) return refused(refusal);
  BmpHeader header;
  return read_header(file.get(), header);
}

BmpOutcome read_bmp(const std::string& host_file, uint32_t* slot, size_t slot_words) {
  FileRefusal refusal = FileRefusal::kNone;
  const OpenedFile file = open_regular_file(host_file, "rb", &refusal);
  if (!file) return refused(refusal);
  BmpHeader header;
  BmpOutcome outcome = read_header(file.get(), header);
  if (outcome.fault != BmpFault::kNone) return outcome;
  // A later frame larger than frame 0 is turned away whole rather than cut to its slot.
  const uint64_t pixels = static_cast<uint64_t>(header.width) * header.height;
  if (!slot || slot_words == 0 || pixels > slot_words - 1) {
    outcome.fault = BmpFault::kSlotTooSmall;
    outcome.value = static_cast<uint32_t>(std::min<size_t>(slot_words, 0xFFFFFFFFu));
    return outcome;
  }
  const std::array<uint32_t, 256> palette = read_palette(file.get(), header);

  slot[0] = image_header(header.width, header.height);
  if (pixels == 0) return outcome;
  const size_t row_bytes = (static_cast<size_t>(header.width) * header.bits_per_pixel + 7) / 8;
  const size_t row_stride = (row_bytes + 3) / 4 * 4;
  if (std::fseek(file.get(), static_cast<long>(header.data_offset), SEEK_SET) != 0) {
    return outcome;
  }
  // Rows come bottom row first. A row is taken only when all its pixel bytes are there; the
  // padding of the very last row may be missing.
  std::vector<unsigned char> row(row_stride);
  for (uint32_t done = 0; done < header.height; ++done) {
    const size_t got = std::fread(row.data(), 1, row_stride, file.get());
    if (got < row_bytes) break;
    uint32_t* out = slot + 1 + static_cast<size_t>(header.height - 1 - done) * header.width;
    convert_row(row.data(), out, header.width, header.bits_per_pixel, palette);
    outcome.rows_read = done + 1;
  }
  return outcome;
}

std::string describe_bmp_fault(const BmpOutcome& outcome) {
  const std::string value = std::to_string(outcome.value);
  const std::string size = std::to_string(outcome.width) + " x " + std::to_string(outcome.height);
  switch (outcome.fault) {
    case BmpFault::kNone:
      return "read";
    case BmpFault::kCannotOpen:
      return "cannot open the file";
    case BmpFault::kNotAFile:
      return describe_file_refusal(static_cast<FileRefusal>(outcome.value));
    case BmpFault::kNotBmp:
      return "not a BMP file";
    case BmpFault::kShortHeader:
      return "file ends inside its headers after " + value + " bytes";
    case BmpFault::kHeaderSize:
      return "unsupported header size " + value;
    case BmpFault::kBitsPerPixel:
      return "unsupported bits per pixel " + value;
    case BmpFault::kCompressed:
      return "compressed BMP";
    case BmpFault::kTopDown:
      return "rows stored top-down (negative height)";
    case BmpFault::kTooLarge:
      return "image " + size + " too large";
    case BmpFault::kSlotTooSmall:
      return "image " + size + " does not fit a slot of " + value + " words";
  }
  return "refused";
}

bool load_bmp(std::string_view game_path, uint32_t* slot, size_t slot_words) {
  return read_bmp(host_path(game_path), slot, slot_words).fault == BmpFault::kNone;
}
