// The asset compiler's BMP files must read back through the game's own loader pixel for pixel
// at every depth it writes, and a broken source must be reported by file and line.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/internal/wav.h"
#include "platform/platform.h"
#include "support/run_command.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// The build passes in the directory of the built programs as a macro, so the tests run the real
// executable rather than calling its code.
const std::string kCompiler = std::string(ZORBLAX_BINARY_DIR) + "/zorblax-assets";

// GoogleTest builds a new fixture for each test, so each starts with its own empty scratch
// directory: sources go into src, and the compiler is told to write under out. Nothing here
// creates out, so a run passes only if the compiler makes the folders it needs.
class AssetCompilerTest : public ::testing::Test {
 protected:
  // An ofstream does not create missing folders, so without src every source would silently fail
  // to be written.
  void SetUp() override { fs::create_directories(dir_ / "src"); }

  // Writing a name again replaces the earlier text under the same path; the stale-frame test and
  // the fault loops depend on that.
  fs::path write_source(const std::string& name, const std::string& text) {
    fs::path path = dir_ / "src" / (name + ".txt");
    // Binary mode keeps line endings exactly as given. The temporary stream closes at the end of
    // this statement, so the whole text is on disk before the compiler starts.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Hands all the sources to a single run and leaves the status unchecked, since some callers
  // expect a failure.
  RunResult compile(const std::vector<fs::path>& sources) {
    std::vector<std::string> command = {kCompiler, "--out", (dir_ / "out").string(), "--art"};
    for (const fs::path& source : sources) command.push_back(source.string());
    return run_command(command);
  }
  // Frame file read with the game's loader into a slot of the expected size.
  std::vector<uint32_t> load(const std::string& file, uint32_t width, uint32_t height) {
    // One word more than the pixels, because the image header sits in front of them: a 5 x 3 frame
    // needs 16 words.
    std::vector<uint32_t> slot(width * height + 1, 0);
    // EXPECT rather than ASSERT, since GoogleTest's fatal checks cannot be used in a function that
    // returns a value. A failed load is recorded here and the slot still goes back to the caller.
    EXPECT_TRUE(load_bmp((dir_ / "out" / "art" / file).string(), slot.data(), slot.size())) << file;
    return slot;
  }

  // Must stay declared before dir_, which is initialised from it: members are built in declaration
  // order.
  ScratchDir scratch_{"assets"};
  const fs::path dir_ = scratch_.path();
};

// Two frames 5 or 9 pixels wide: widths that leave padding at the end of every row at every
// depth, and rows that differ, so a flipped or shifted row shows.
const std::map<char, uint32_t> kLegend = {{'.', 0xFF00FF}, {'a', 0x102030}, {'b', 0xF0E0D0}};

// A source text together with the rows it should produce: frames[k][y][x] is the legend key of one
// pixel, top row first.
struct TestSet {
  std::string text;
  std::vector<std::string> frames[2];
};

// One-bit sets hold only '.' and one colour, so there 'b' is drawn as 'a'.
TestSet make_set(int bits, int width) {
  // Rows are ten keys long and get cut to the width asked for, so a width above 10 would yield
  // short rows. At width 5 frame 0 is "ab.ba", "..a.b", "bbbbb".
  const std::string pattern[2][3] = {{"ab.ba.abba", "..a.b.a.b.", "bbbbbaaaaa"},
                                     {"bbbbbbbbbb", "a........a", ".ab.ab.ab."}};
  TestSet set;
  set.text = "// test set\nbits " + std::to_string(bits) + "\ncolour a 102030\n";
  // The transparent '.' already takes one of the two colours a 1-bit set can hold, so a second
  // named colour would be refused.
  if (bits != 1) set.text += "colour b F0E0D0\n";
  for (int k = 0; k < 2; ++k) {
    set.text += "\nframe " + std::to_string(k) + "\n";
    for (const std::string& full : pattern[k]) {
      std::string row = full.substr(0, static_cast<size_t>(width));
      // Done before the row is stored and written, so the expected pixels and the source agree:
      // "ab.ba" becomes "aa.aa" in both.
      if (bits == 1) std::replace(row.begin(), row.end(), 'b', 'a');
      set.frames[k].push_back(row);
      set.text += row + "\n";
    }
  }
  return set;
}

TEST_F(AssetCompilerTest, EveryDepthReadsBackThroughTheGamesLoader) {
  for (int bits : {1, 4, 8, 24, 32}) {
    for (int width : {5, 9}) {
      SCOPED_TRACE("bits " + std::to_string(bits) + " width " + std::to_string(width));
      const TestSet set = make_set(bits, width);
      // Depth and width in the name keep the ten sets apart in the shared output folder. The
      // compiler adds the frame number, so frame 1 of set24w9 is read from set24w91.bmp.
      const std::string name = "set" + std::to_string(bits) + "w" + std::to_string(width);
      const RunResult result = compile({write_source(name, set.text)});
      ASSERT_EQ(result.status, 0) << result.output;
      for (int k = 0; k < 2; ++k) {
        const std::vector<uint32_t> slot =
            load(name + std::to_string(k) + ".bmp", static_cast<uint32_t>(width), 3);
        // The header is checked fatally before the pixels, since the indexing below assumes these
        // dimensions.
        ASSERT_EQ(image_width(slot.data()), static_cast<uint32_t>(width));
        ASSERT_EQ(image_height(slot.data()), 3u);
        for (int y = 0; y < 3; ++y) {
          for (int x = 0; x < width; ++x) {
            // The leading 1 steps over the header word: at width 5, pixel (3, 2) is word 1 + 10 +
            // 3 = 14.
            const uint32_t pixel = slot[1 + static_cast<size_t>(y) * width + x];
            // Only the low 24 bits hold the colour. A '.' must come back as the magenta of the
            // legend, not as black.
            EXPECT_EQ(pixel & 0xFFFFFFu, kLegend.at(set.frames[k][y][x]))
                << "frame " << k << " at " << x << "," << y;
            // The fourth byte of a 32-bit file is passed through by the reader.
            if (bits == 32) {
              // Holds for '.' pixels too: in a 32-bit file transparency is still marked by colour,
              // not by this byte.
              EXPECT_EQ(pixel >> 24, 0xFFu);
            }
          }
        }
      }
    }
  }
}

// Each case is compiled next to a valid source, and must give status 1, the place of the fault and
// its message.
TEST_F(AssetCompilerTest, FaultsNameTheFileAndLine) {
  struct Case {
    const char* what;
    const char* text;
    int line;
    const char* message;
  };
  // Lines count from 1. A bad row or setting is reported where it stands, but something missing
  // shows only later: absent bits at the first frame line, absent frames at the last line of the
  // file. A frame of the wrong height is reported at its own frame line, so the short second frame
  // gives 6, not 7.
  const Case cases[] = {
      {"unknown key", "bits 8\ncolour a 112233\nframe\naa\naQ\n", 5,
       "'Q' is not in the colour legend"},
      {"ragged row", "bits 24\ncolour a 112233\nframe\naaa\naa\n", 5, "row is 2 pixels wide"},
      {"frame height", "bits 4\ncolour a 112233\nframe\naa\naa\nframe\naa\n", 6,
       "frame is 1 rows high"},
      {"no bits", "colour a 112233\nframe\naa\n", 2, "bits must be given"},
      {"bad depth", "bits 16\n", 1, "bits must be 1, 4, 8, 24 or 32"},
      {"too many colours", "bits 1\ncolour a 112233\ncolour b 445566\nframe\nab\n", 3,
       "too many colours for 1-bit"},
      {"bad hex", "bits 8\ncolour a 11223\n", 2, "six hex digits"},
      {"transparent redefined", "bits 8\ncolour . 000000\n", 2, "cannot be redefined"},
      {"no frames", "bits 8\ncolour a 112233\n", 2, "no frames"},
      {"row before frame", "bits 8\ncolour a 112233\naa\n", 3, "outside a frame"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path good = write_source("good", "bits 8\ncolour a 112233\nframe\na.\n");
    const fs::path bad = write_source("bad", c.text);
    const RunResult result = compile({good, bad});
    EXPECT_EQ(result.status, 1);
    const std::string place = bad.string() + ":" + std::to_string(c.line) + ": ";
    EXPECT_NE(result.output.find(place), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    // The good source is still compiled, so one broken set does not hide the others.
    EXPECT_TRUE(fs::exists(dir_ / "out" / "art" / "good0.bmp"));
  }
}

TEST_F(AssetCompilerTest, ShortenedSetLeavesNoStaleFramesAndDataIsCopied) {
  const fs::path set = write_source("blob", "bits 8\ncolour a 112233\nframe\na\nframe\na\n");
  ASSERT_EQ(compile({set}).status, 0);
  // Shows that the second frame was really written; without this its absence later would prove
  // nothing.
  ASSERT_TRUE(fs::exists(dir_ / "out" / "art" / "blob1.bmp"));
  // Same path, one frame fewer, and the output folder is left as it was, so blob1.bmp can only
  // vanish if the compiler removes it.
  write_source("blob", "bits 8\ncolour a 112233\nframe\na\n");
  ASSERT_EQ(compile({set}).status, 0);
  EXPECT_TRUE(fs::exists(dir_ / "out" / "art" / "blob0.bmp"));
  EXPECT_FALSE(fs::exists(dir_ / "out" / "art" / "blob1.bmp"));

  const fs::path data = dir_ / "src" / "weapon.txt";
  // The carriage returns are deliberate: a copy that translated line endings would change the
  // bytes compared below.
  std::ofstream(data, std::ios::binary) << "1\r\nGun, 1, 1, 1, 0, 0.5, 100\r\n";
  const RunResult result =
      run_command({kCompiler, "--out", (dir_ / "out").string(), "--data", data.string()});
  ASSERT_EQ(result.status, 0) << result.output;
  std::ifstream copied(dir_ / "out" / "data" / "weapon.txt", std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration; the empty braces
  // are the end-of-stream iterator.
  const std::string bytes((std::istreambuf_iterator<char>(copied)), {});
  EXPECT_EQ(bytes, "1\r\nGun, 1, 1, 1, 0, 0.5, 100\r\n");
}

// A named pipe or a directory given as a source or a data file is refused at once, named as
// what it is, under every option.
TEST_F(AssetCompilerTest, APipeOrADirectoryIsNamedAndNeverWaitedOn) {
  const fs::path folder = dir_ / "folder.txt";
  fs::create_directory(folder);
  struct Case {
    fs::path path;
    const char* words;
  };
  std::vector<Case> cases = {{folder, "a directory, not a file"}};
#ifndef _WIN32
  // Windows has no named pipes among its files.
  const fs::path pipe = dir_ / "pipe.txt";
  // Nothing ever opens the writing end, so a plain blocking open for reading would wait for ever.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  cases.push_back({pipe, "a named pipe, not a file"});
#endif
  for (const char* option : {"--art", "--sound", "--data"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(option) + " " + c.path.string());
      // If the compiler did hang, timeout would end it with 124 and the status check would fail,
      // instead of the test run stalling.
      const RunResult result = run_command(within_seconds(
          20, {kCompiler, "--out", (dir_ / "out").string(), option, c.path.string()}));
      EXPECT_EQ(result.status, 1) << result.output;
      EXPECT_NE(result.output.find(c.path.string() + ":0: cannot read the file: " + c.words),
                std::string::npos)
          << result.output;
    }
  }
}

// Icons are the first frame magnified by a whole factor and centred on transparency: every
// source pixel becomes a solid square of one colour, and nothing is blurred.
TEST_F(AssetCompilerTest, IconsMagnifyTheFirstFrameByWholeFactors) {
  const std::vector<std::string> rows = {"a..b", ".ab.", "aaaa"};
  const fs::path source =
      write_source("ship",
                   "bits 8\ncolour a 102030\ncolour b "
                   "F0E0D0\nframe\na..b\n.ab.\naaaa\nframe\nbbbb\nbbbb\nbbbb\n");
  struct Case {
    int size;
    int scale;
  };
  for (const Case c : {Case{4, 1}, Case{10, 2}, Case{32, 8}, Case{48, 12}, Case{128, 32}}) {
    SCOPED_TRACE(c.size);
    const fs::path png = dir_ / ("icon" + std::to_string(c.size) + ".png");
    const RunResult result =
        run_command({kCompiler, "icon", source.string(), std::to_string(c.size), png.string()});
    ASSERT_EQ(result.status, 0) << result.output;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // libpng's simplified reader needs the zeroed struct and version first; the output format is
    // chosen between the begin and finish calls, and the buffer size follows from it.
    ASSERT_TRUE(png_image_begin_read_from_file(&image, png.string().c_str()));
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
    ASSERT_EQ(image.width, static_cast<png_uint_32>(c.size));
    ASSERT_EQ(image.height, static_cast<png_uint_32>(c.size));
    // At size 10 the scale is 2 and the picture 8 x 6, which leaves margins of 1 at the left and 2
    // at the top. An odd remainder goes to the right or bottom: size 4 has its spare row below.
    const int left = (c.size - 4 * c.scale) / 2;
    const int top = (c.size - 3 * c.scale) / 2;
    for (int y = 0; y < c.size; ++y) {
      for (int x = 0; x < c.size; ++x) {
        const uint8_t* p = &rgba[static_cast<size_t>(y * c.size + x) * 4];
        const int sx = (x - left) / c.scale;
        const int sy = (y - top) / c.scale;
        // Integer division rounds towards zero, so a pixel just left of the picture also gets sx =
        // 0; comparing x and y with the margins keeps it out. The test also guards the lookup in
        // rows.
        const bool inside = x >= left && y >= top && sx < 4 && sy < 3;
        const char key = inside ? rows[static_cast<size_t>(sy)][static_cast<size_t>(sx)] : '.';
        const uint32_t want = key == 'a' ? 0x102030 : key == 'b' ? 0xF0E0D0 : 0;
        ASSERT_EQ(p[3], key == '.' ? 0 : 255) << x << "," << y;
        if (key != '.') {
          ASSERT_EQ((uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2], want) << x << "," << y;
        }
      }
    }
  }
  // A header for the window, and a square too small for the frame.
  const fs::path header = dir_ / "icon.h";
  // The ending of the output name picks the format: the same command writes a PNG, a header or an
  // icon file.
  ASSERT_EQ(run_command({kCompiler, "icon", source.string(), "8", header.string()}).status, 0);
  std::ifstream in(header);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("kWindowIconSize = 8;"), std::string::npos);
  EXPECT_NE(text.find("0xFF102030u"), std::string::npos);
  // One hexadecimal word per pixel, 8 x 8 = 64, so the header may hold no other "0x".
  size_t words = 0;
  for (size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x", at + 1)) ++words;
  EXPECT_EQ(words, 64u);
  // A 4-pixel-wide frame cannot fit a 3-pixel square even at scale 1.
  const RunResult small =
      run_command({kCompiler, "icon", source.string(), "3", (dir_ / "x.png").string()});
  EXPECT_EQ(small.status, 1);
  EXPECT_NE(small.output.find("does not fit"), std::string::npos) << small.output;
}

// The Windows icon file holds the standard sizes up to the one asked for, each a PNG the
// directory entry names by its size, length and offset.
TEST_F(AssetCompilerTest, IcoFilesHoldEachStandardSizeAsAPng) {
  const fs::path source = write_source("ship", "bits 8\ncolour a 102030\nframe\naa\naa\n");
  const fs::path ico = dir_ / "ship.ico";
  const RunResult result = run_command({kCompiler, "icon", source.string(), "48", ico.string()});
  ASSERT_EQ(result.status, 0) << result.output;
  std::ifstream in(ico, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // Little-endian reads. The cast to uint8_t matters because a plain char may be signed, and a
  // byte from 0x80 up would then spread ones into the higher bits.
  auto u16 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes.at(at)) |
                                 static_cast<uint8_t>(bytes.at(at + 1)) << 8);
  };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  ASSERT_GE(bytes.size(), 6u);
  EXPECT_EQ(u16(0), 0u);
  EXPECT_EQ(u16(2), 1u);
  ASSERT_EQ(u16(4), 3u);
  // The images start right after the 6-byte header and three 16-byte entries, at 54. From here end
  // tracks where the next one must begin, so gaps and overlaps both fail.
  size_t end = 6 + 3 * 16;
  for (size_t i = 0; i < 3; ++i) {
    const size_t entry = 6 + i * 16;
    const int size = i == 0 ? 16 : i == 1 ? 32 : 48;
    SCOPED_TRACE(size);
    EXPECT_EQ(static_cast<uint8_t>(bytes[entry]), size);
    EXPECT_EQ(static_cast<uint8_t>(bytes[entry + 1]), size);
    EXPECT_EQ(u16(entry + 6), 32u);
    const uint32_t length = u32(entry + 8);
    const uint32_t offset = u32(entry + 12);
    EXPECT_EQ(offset, end);
    // Must come before the PNG is read, as it keeps the pointer and length inside the buffer.
    ASSERT_LE(offset + length, bytes.size());
    end = offset + length;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data() + offset, length));
    EXPECT_EQ(image.width, static_cast<png_uint_32>(size));
    EXPECT_EQ(image.height, static_cast<png_uint_32>(size));
    // Only the PNG's header is read, so the image has to be released by hand; finishing the read
    // would have done it.
    png_image_free(&image);
  }
  // No bytes may follow the last image.
  EXPECT_EQ(end, bytes.size());
}

// Sound sources: a clean one becomes a WAV of its duration that the game's reader takes, the
// same source always gives the same samples, and faults name the file and line.
TEST_F(AssetCompilerTest, SoundSourcesCompileToTheirWavAndFaultsNameTheLine) {
  const std::string good =
      "# a test chirp\nduration 0.25\nvolume 0.5\nlayer\nwave square\npitch 880 -> 440\n"
      "envelope 0.01 0.05 0.5 0.05\nlayer\nwave noise\nvolume 0.3\nlowpass 2000\n"
      "arpeggio 0.05 0 4 7\nvibrato 6 0.02\n";
  const fs::path source = write_source("chirp", good);
  auto compile_sound = [&](const fs::path& path) {
    return run_command({kCompiler, "--out", (dir_ / "out").string(), "--sound", path.string()});
  };
  RunResult result = compile_sound(source);
  ASSERT_EQ(result.status, 0) << result.output;
  std::vector<int16_t> first;
  const fs::path wav = dir_ / "out" / "sound" / "chirp.wav";
  ASSERT_EQ(read_wav(wav.string(), first).fault, WavFault::kNone);
  // A quarter of a second, so a quarter of the samples in one second.
  EXPECT_EQ(first.size(), static_cast<size_t>(kSoundRate / 4));
  int peak = 0;
  for (const int16_t s : first) peak = std::max(peak, std::abs(static_cast<int>(s)));
  // Rules out a silent or nearly silent file, which the length alone would not.
  EXPECT_GT(peak, 8000);
  // The square layer names no volume and counts as full, giving 0.5; the noise layer gives 0.3 x
  // 0.5 = 3/20. The limit is 16383 + 4915 + 1 = 21299, the 1 allowing for rounding.
  EXPECT_LE(peak, 32767 / 2 + 32767 * 3 / 20 + 1);  // the layers' volumes at the sound's
  // Compiles over the same WAV. The noise layer makes this a real check, since a generator seeded
  // differently on each run would change the samples.
  ASSERT_EQ(compile_sound(source).status, 0);
  std::vector<int16_t> second;
  ASSERT_EQ(read_wav(wav.string(), second).fault, WavFault::kNone);
  EXPECT_TRUE(first == second);

  struct Case {
    const char* text;
    int line;
    const char* message;
  };
  // As with the art sources, a fault in a line is reported at that line. The last case has no
  // volume, which shows only once the source has ended, so its last line, 3, is named.
  const Case cases[] = {
      {"duration 0.1\nvolume 0.5\nwave sine\n", 3, "'wave' belongs to a layer"},
      {"duration 0.1\nvolume 0.5\nlayer\nwave pulse\n", 4, "wave must be sine, square"},
      {"duration 0.1\nvolume 0.5\nlayer\npitch 0\n", 4, "pitch takes a frequency"},
      {"duration 0.1\nvolume 0.5\nlayer\npitch 440 to 880\n", 4, "pitch takes a frequency"},
      {"duration 0.1\nvolume 0.5\nlayer\nenvelope 0 0 2 0\n", 4, "envelope takes attack"},
      {"duration 0.1\nvolume 0.5\nlayer\narpeggio 0.1\n", 4, "at least one semitone"},
      {"duration 0.1\nvolume 0.5\nlayer\nvolume 1.5\n", 4, "volume takes a level"},
      {"duration 11\n", 1, "duration takes 0.001 to 10 seconds"},
      {"duration 0.1\nvolume 0.5\nlayer\nwobble 3\n", 4, "unknown keyword 'wobble'"},
      {"duration 0.1\nlayer\nwave sine\n", 3, "needs a duration, a volume and at least one layer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const fs::path bad = write_source("bad_sound", c.text);
    result = compile_sound(bad);
    EXPECT_EQ(result.status, 1);
    const std::string place = bad.string() + ":" + std::to_string(c.line) + ": ";
    EXPECT_NE(result.output.find(place), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
  }
}

}  // namespace
