// The BMP reader against hand-made files that pin down each rule, against files ImageMagick
// writes at every depth the game reads, and, when it is there, against the BMP Suite corpus:
// every readable file must give exactly its reference colours, and no file at all may make the
// reader touch memory outside its slot.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/internal/bmp.h"
#include "platform/platform.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kGuard = 0xDEADBEEFu;
constexpr uint32_t kUntouched = 0x5EED5EEDu;

void put_u16(std::vector<unsigned char>& bytes, size_t at, uint32_t value) {
  bytes[at] = value & 0xFF;
  bytes[at + 1] = (value >> 8) & 0xFF;
}
void put_u32(std::vector<unsigned char>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = (value >> (8 * i)) & 0xFF;
}

// A BMP with the 40-byte header: palette entries (0x00RRGGBB) then the rows as given, which
// the caller lays out bottom row first with their padding.
std::vector<unsigned char> make_bmp(uint32_t width, uint32_t height, uint32_t bits,
                                    const std::vector<uint32_t>& palette,
                                    const std::vector<unsigned char>& rows) {
  std::vector<unsigned char> bytes(54);
  bytes[0] = 'B';
  bytes[1] = 'M';
  const uint32_t offset = 54 + 4 * static_cast<uint32_t>(palette.size());
  put_u32(bytes, 2, offset + static_cast<uint32_t>(rows.size()));
  put_u32(bytes, 10, offset);
  put_u32(bytes, 14, 40);
  put_u32(bytes, 18, width);
  put_u32(bytes, 22, height);
  put_u16(bytes, 26, 1);
  put_u16(bytes, 28, bits);
  for (uint32_t entry : palette) {
    for (int i = 0; i < 4; ++i)
      bytes.push_back(static_cast<uint8_t>(i == 3 ? 0x99 : (entry >> (8 * i)) & 0xFF));
  }
  bytes.insert(bytes.end(), rows.begin(), rows.end());
  return bytes;
}

std::string write_temp(const ScratchDir& scratch, const std::string& name,
                       const std::vector<unsigned char>& bytes) {
  std::string path = scratch.file(name);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path;
}

// A slot of `words` words with guard words on both sides, so a write past either end shows.
struct GuardedSlot {
  explicit GuardedSlot(size_t words) : memory(words + 16, kGuard) {
    std::fill(memory.begin() + 8, memory.end() - 8, kUntouched);
  }
  uint32_t* slot() { return memory.data() + 8; }
  size_t words() const { return memory.size() - 16; }
  bool guards_intact() const {
    for (size_t i = 0; i < 8; ++i) {
      if (memory[i] != kGuard || memory[memory.size() - 1 - i] != kGuard) return false;
    }
    return true;
  }
  bool untouched() const {
    return std::all_of(memory.begin() + 8, memory.end() - 8,
                       [](uint32_t w) { return w == kUntouched; });
  }
  std::vector<uint32_t> pixels() { return {slot() + 1, slot() + words()}; }
  std::vector<uint32_t> memory;
};

TEST(LoadBmp, TwentyFourBitRowsArePaddedToFourBytesAndStoredBottomUp) {
  const ScratchDir scratch("bmp");
  // 3 x 2: each row is 9 bytes of pixels and 3 of padding, which holds junk on purpose.
  const std::vector<unsigned char> rows = {
      0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0xAA, 0xBB, 0xCC,  // bottom row
      0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xDD, 0xEE, 0xFF,  // top row
  };
  const std::string path = write_temp(scratch, "rgb24_3x2.bmp", make_bmp(3, 2, 24, {}, rows));
  GuardedSlot slot(3 * 2 + 1);
  ASSERT_TRUE(load_bmp(path, slot.slot(), slot.words()));
  EXPECT_EQ(slot.slot()[0], image_header(3, 2));
  EXPECT_EQ(slot.pixels(), (std::vector<uint32_t>{0x302010u, 0x605040u, 0x908070u,  //
                                                  0x030201u, 0x060504u, 0x090807u}));
  EXPECT_TRUE(slot.guards_intact());
}

TEST(LoadBmp, ThirtyTwoBitPixelsKeepTheirFourthByte) {
  const ScratchDir scratch("bmp");
  const std::vector<unsigned char> rows = {0x11, 0x22, 0x33, 0x00, 0xFF, 0x00, 0xFF, 0x80};
  const std::string path = write_temp(scratch, "rgb32.bmp", make_bmp(2, 1, 32, {}, rows));
  GuardedSlot slot(3);
  ASSERT_TRUE(load_bmp(path, slot.slot(), slot.words()));
  EXPECT_EQ(slot.pixels(), (std::vector<uint32_t>{0x00332211u, 0x80FF00FFu}));
}

TEST(LoadBmp, PalettedPixelsArePackedFromTheHighBitsAndIndicesPastTheTableAreBlack) {
  const ScratchDir scratch("bmp");
  const std::vector<uint32_t> palette = {0x102030u, 0x405060u, 0xFF00FFu};
  // 1 bit, 10 wide: 10110000 01......, then padding to 4 bytes.
  const std::string one =
      write_temp(scratch, "pal1.bmp", make_bmp(10, 1, 1, palette, {0xB0, 0x40, 0x00, 0x00}));
  GuardedSlot slot1(11);
  ASSERT_TRUE(load_bmp(one, slot1.slot(), slot1.words()));
  const uint32_t a = palette[0], b = palette[1];
  EXPECT_EQ(slot1.pixels(), (std::vector<uint32_t>{b, a, b, b, a, a, a, a, a, b}));

  // 4 bits, 3 wide: indices 2, 1, 7 (past the three entries of the table).
  const std::string four =
      write_temp(scratch, "pal4.bmp", make_bmp(3, 1, 4, palette, {0x21, 0x70, 0, 0}));
  GuardedSlot slot4(4);
  ASSERT_TRUE(load_bmp(four, slot4.slot(), slot4.words()));
  EXPECT_EQ(slot4.pixels(), (std::vector<uint32_t>{0xFF00FFu, b, 0u}));

  // 8 bits: index 255 of a three-entry table.
  const std::string eight =
      write_temp(scratch, "pal8.bmp", make_bmp(3, 1, 8, palette, {0x00, 0xFF, 0x02, 0x00}));
  GuardedSlot slot8(4);
  ASSERT_TRUE(load_bmp(eight, slot8.slot(), slot8.words()));
  EXPECT_EQ(slot8.pixels(), (std::vector<uint32_t>{a, 0u, 0xFF00FFu}));
}

TEST(LoadBmp, FileEndingEarlyKeepsTheRowsItLacks) {
  const ScratchDir scratch("bmp");
  // Three rows declared, one and a half present: only the bottom row is read.
  const std::vector<unsigned char> rows = {1, 2, 3, 0, 4, 5};
  const std::string path = write_temp(scratch, "short.bmp", make_bmp(1, 3, 24, {}, rows));
  GuardedSlot slot(4);
  ASSERT_TRUE(load_bmp(path, slot.slot(), slot.words()));
  EXPECT_EQ(slot.slot()[0], image_header(1, 3));
  EXPECT_EQ(slot.pixels(), (std::vector<uint32_t>{kUntouched, kUntouched, 0x030201u}));
  EXPECT_EQ(read_bmp(path, slot.slot(), slot.words()).rows_read, 1u);
}

TEST(LoadBmp, ImageSmallerThanItsSlotFillsOnlyItsOwnSize) {
  const ScratchDir scratch("bmp");
  const std::string path = write_temp(scratch, "small.bmp", make_bmp(1, 1, 24, {}, {9, 8, 7, 0}));
  GuardedSlot slot(10);
  ASSERT_TRUE(load_bmp(path, slot.slot(), slot.words()));
  EXPECT_EQ(slot.slot()[0], image_header(1, 1));
  EXPECT_EQ(slot.slot()[1], 0x070809u);
  EXPECT_EQ(slot.slot()[2], kUntouched);
}

// Each refused file must leave every word of the slot as it was.
TEST(LoadBmp, RefusedFilesLeaveTheSlotUntouched) {
  const ScratchDir scratch("bmp");
  const std::vector<unsigned char> good = make_bmp(2, 2, 24, {}, std::vector<unsigned char>(16, 7));
  struct Case {
    const char* name;
    size_t at;  // byte to change, or SIZE_MAX for none
    uint32_t value;
    int width;  // 2 for a u16 field, 4 for a u32 one
    BmpFault fault;
    size_t slot_words;
  };
  const Case cases[] = {
      {"signature", 0, 'B' | 'A' << 8, 2, BmpFault::kNotBmp, 5},
      {"header108", 14, 108, 4, BmpFault::kHeaderSize, 5},
      {"header12", 14, 12, 4, BmpFault::kHeaderSize, 5},
      {"bits16", 28, 16, 2, BmpFault::kBitsPerPixel, 5},
      {"bits0", 28, 0, 2, BmpFault::kBitsPerPixel, 5},
      {"rle8", 30, 1, 4, BmpFault::kCompressed, 5},
      {"bitfields", 30, 3, 4, BmpFault::kCompressed, 5},
      {"topdown", 22, static_cast<uint32_t>(-2), 4, BmpFault::kTopDown, 5},
      {"negwidth", 18, static_cast<uint32_t>(-2), 4, BmpFault::kTooLarge, 5},
      {"wide", 18, 70000, 4, BmpFault::kTooLarge, 5},
      {"slot", SIZE_MAX, 0, 0, BmpFault::kSlotTooSmall, 4},  // one word short
      {"noslot", SIZE_MAX, 0, 0, BmpFault::kSlotTooSmall, 0},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> bytes = good;
    if (c.width == 2) put_u16(bytes, c.at, c.value);
    if (c.width == 4) put_u32(bytes, c.at, c.value);
    const std::string path = write_temp(scratch, std::string("bad_") + c.name + ".bmp", bytes);
    GuardedSlot slot(5);
    EXPECT_EQ(read_bmp(path, slot.slot(), c.slot_words).fault, c.fault) << c.name;
    EXPECT_FALSE(load_bmp(path, slot.slot(), c.slot_words)) << c.name;
    EXPECT_TRUE(slot.untouched() && slot.guards_intact()) << c.name;
  }
  GuardedSlot slot(5);
  EXPECT_FALSE(load_bmp("no\\such\\file.bmp", slot.slot(), slot.words()));
  const std::string stub = write_temp(scratch, "stub.bmp", {'B', 'M', 0, 0, 0});
  EXPECT_EQ(read_bmp(stub, slot.slot(), slot.words()).fault, BmpFault::kShortHeader);
  const std::string empty = write_temp(scratch, "empty.bmp", {});
  EXPECT_EQ(read_bmp(empty, slot.slot(), slot.words()).fault, BmpFault::kNotBmp);
  EXPECT_TRUE(slot.untouched() && slot.guards_intact());
}

TEST(LoadBmp, GamePathsUseBackslashes) {
  const ScratchDir scratch("bmp");
  const fs::path& dir = scratch.path();
  const std::vector<unsigned char> bytes = make_bmp(1, 1, 24, {}, {1, 2, 3, 0});
  std::ofstream((dir / "f.bmp").string(), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  GuardedSlot slot(2);
  EXPECT_TRUE(load_bmp(dir.string() + "\\f.bmp", slot.slot(), slot.words()));
  EXPECT_EQ(slot.slot()[1], 0x030201u);
}

std::vector<unsigned char> read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ReferenceFile {
  std::string name;
  fs::path bmp;
  fs::path rgb;  // the picture as RGB triples, top row first
  uint32_t width = 0;
  uint32_t height = 0;
};

// Every file must load into a slot of exactly its size and give its reference colours (the
// fourth byte of 32-bit pixels is not colour).
void expect_reference_colours(const std::vector<ReferenceFile>& files) {
  for (const ReferenceFile& file : files) {
    SCOPED_TRACE(file.name);
    GuardedSlot slot(static_cast<size_t>(file.width) * file.height + 1);
    ASSERT_TRUE(load_bmp(file.bmp.string(), slot.slot(), slot.words()));
    EXPECT_TRUE(slot.guards_intact());
    EXPECT_EQ(slot.slot()[0], image_header(file.width, file.height));
    const std::vector<unsigned char> rgb = read_all(file.rgb);
    ASSERT_EQ(rgb.size(), static_cast<size_t>(file.width) * file.height * 3);
    size_t wrong = 0;
    for (size_t i = 0; i < static_cast<size_t>(file.width) * file.height; ++i) {
      const uint32_t expected = rgb[i * 3] << 16 | rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2];
      if ((slot.slot()[1 + i] & 0xFFFFFFu) != expected) ++wrong;
    }
    EXPECT_EQ(wrong, 0u);
  }
}

// The files the build writes with ImageMagick: every bit depth the game reads, at widths that
// give every row padding.
const fs::path kMadeFiles = fs::path(ZORBLAX_BMP_FILES);

TEST(BmpFiles, EveryDepthAndRowPaddingGivesImageMagicksColours) {
  std::ifstream index(kMadeFiles / "INDEX");
  ASSERT_TRUE(index) << "missing " << (kMadeFiles / "INDEX");
  std::vector<ReferenceFile> files;
  std::set<std::pair<uint32_t, uint32_t>> paddings;  // bits per pixel, padding bytes of a row
  ReferenceFile file;
  uint32_t bits = 0;
  while (index >> file.name >> file.width >> file.height >> bits) {
    file.bmp = kMadeFiles / (file.name + ".bmp");
    file.rgb = kMadeFiles / (file.name + ".rgb");
    files.push_back(file);
    const uint32_t row_bytes = (file.width * bits + 7) / 8;
    paddings.emplace(bits, (4 - row_bytes % 4) % 4);
  }
  expect_reference_colours(files);
  for (uint32_t depth : {1u, 4u, 8u, 24u, 32u}) {
    for (uint32_t padding : {0u, 1u, 2u, 3u}) {
      // 32-bit rows are whole words and never padded.
      if (depth == 32 && padding != 0) continue;
      EXPECT_TRUE(paddings.count({depth, padding})) << depth << " bits, padding " << padding;
    }
  }
}

TEST(BmpFiles, KindsTheGameDoesNotReadAreRefusedWithTheirReason) {
  const std::pair<const char*, BmpFault> cases[] = {
      {"refused_rle8.bmp", BmpFault::kCompressed},
      {"refused_rgb565.bmp", BmpFault::kHeaderSize},
      {"refused_v5.bmp", BmpFault::kHeaderSize},
  };
  for (const auto& [name, fault] : cases) {
    GuardedSlot slot(13 * 11 + 1);
    EXPECT_EQ(read_bmp((kMadeFiles / name).string(), slot.slot(), slot.words()).fault, fault)
        << name;
    EXPECT_TRUE(slot.untouched() && slot.guards_intact()) << name;
  }
}

// The BMP Suite corpus is an extra, kept beside the repository when it is there at all.
const fs::path kSuite = fs::path(ZORBLAX_TESTDATA) / "bmpsuite";

#define SKIP_WITHOUT_BMP_SUITE() \
  if (!fs::is_directory(kSuite)) \
  GTEST_SKIP() << "skipped: the BMP Suite corpus is not at " << kSuite.string()

TEST(BmpSuite, EveryReadableFileGivesItsReferenceColours) {
  SKIP_WITHOUT_BMP_SUITE();
  std::ifstream index(kSuite / "ref" / "INDEX");
  ASSERT_TRUE(index) << "missing " << (kSuite / "ref" / "INDEX");
  std::vector<ReferenceFile> files;
  ReferenceFile file;
  while (index >> file.name >> file.width >> file.height) {
    std::string flat = file.name;
    std::replace(flat.begin(), flat.end(), '/', '_');
    file.bmp = kSuite / file.name;
    file.rgb = kSuite / "ref" / (flat.substr(0, flat.size() - 4) + ".rgb");
    files.push_back(file);
  }
  expect_reference_colours(files);
  EXPECT_GE(files.size(), 19u);
}

// The rest are refused, or, when they are of the game's kind but lie about their sizes or
// end early, read without a word outside the slot changing. The slot is sized as frame 0
// would size it, capped where the header asks for absurd sizes.
TEST(BmpSuite, NoOtherFileTouchesMemoryOutsideItsSlot) {
  SKIP_WITHOUT_BMP_SUITE();
  std::ifstream index(kSuite / "ref" / "INDEX");
  std::stringstream listed;
  listed << index.rdbuf();
  int files = 0;
  for (const char* folder : {"g", "q", "b", "x"}) {
    for (const fs::directory_entry& entry : fs::directory_iterator(kSuite / folder)) {
      const std::string name = std::string(folder) + "/" + entry.path().filename().string();
      if (listed.str().find(name + " ") != std::string::npos) continue;
      ++files;
      const std::vector<unsigned char> bytes = read_all(entry.path());
      uint64_t width = 0, height = 0;
      if (bytes.size() >= 26) {
        width = bytes[18] | bytes[19] << 8 | bytes[20] << 16 | uint64_t{bytes[21]} << 24;
        height = bytes[22] | bytes[23] << 8 | bytes[24] << 16 | uint64_t{bytes[25]} << 24;
      }
      const size_t words = width * height < 100000 ? width * height + 1 : 128 * 64 + 1;
      for (size_t slot_words : {words, size_t{1}}) {
        GuardedSlot slot(slot_words);
        const BmpOutcome outcome = read_bmp(entry.path().string(), slot.slot(), slot.words());
        EXPECT_TRUE(slot.guards_intact()) << name;
        if (outcome.fault == BmpFault::kNone) {
          EXPECT_EQ(slot.slot()[0], image_header(outcome.width, outcome.height)) << name;
          EXPECT_LE(uint64_t{outcome.width} * outcome.height + 1, slot.words()) << name;
        } else {
          EXPECT_TRUE(slot.untouched()) << name << ": " << describe_bmp_fault(outcome);
        }
      }
    }
  }
  EXPECT_GT(files, 50);
}

// A few files the game must refuse, with the reasons the developer tool prints.
TEST(BmpSuite, RefusalsNameTheirReason) {
  SKIP_WITHOUT_BMP_SUITE();
  const std::pair<const char*, const char*> cases[] = {
      {"g/pal8v4.bmp", "unsupported header size 108"},
      {"g/rgb16.bmp", "unsupported bits per pixel 16"},
      {"g/pal8rle.bmp", "compressed BMP"},
      {"g/pal8topdown.bmp", "rows stored top-down (negative height)"},
      {"x/ba-bm.bmp", "not a BMP file"},
      {"b/reallybig.bmp", "image 3000000 x 2000000 too large"},
  };
  for (const auto& [name, reason] : cases) {
    EXPECT_EQ(describe_bmp_fault(inspect_bmp((kSuite / name).string())), reason) << name;
  }
}

}  // namespace
