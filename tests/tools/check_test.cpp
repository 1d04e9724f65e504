// The content check must pass the shipped content and find every break of the limits the game
// trusts, each on its own line with the file and the place in it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "assets/sprites.h"
#include "platform/script/script_platform.h"
#include "playfield/formation.h"
#include "state/game_state.h"
#include "support/run_command.h"
#include "support/scratch_dir.h"
#include "zorblax_tool/check.h"

namespace {

namespace fs = std::filesystem;

// Most tests here build a small content tree in a scratch directory, bend one thing in it, run the
// tool's check command as a child process and look for the expected text in its output. The
// fixture's tree has to pass unbent, or a failing status would prove nothing about the bend.
// Faults make the status 1, while warnings leave it 0. One test instead calls the check inside
// this process, to compare its memory count with what the game's own sprite loader takes.
const std::string kTool = std::string(ZORBLAX_BINARY_DIR) + "/zorblax-tool";
const fs::path kShipped = fs::path(ZORBLAX_BINARY_DIR) / "content";

// Binary mode keeps bytes and line ends as they are. A file that cannot be opened reads as an
// empty string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A frame-0 file of 54 bytes: a BMP header that promises width x height pixels and holds none.
std::string bare_header(uint32_t width, uint32_t height) {
  std::string bytes(54, '\0');
  // Writes four bytes, lowest first, as BMP fields are stored whatever the host's byte order.
  const auto put = [&](size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  // The pixels would start at byte 54, right behind the 14-byte file header and the 40-byte info
  // header whose size follows at 14.
  put(10, 54);
  put(14, 40);
  put(18, width);
  put(22, height);
  // One plane and 24 bits a pixel, both 16-bit fields whose high bytes stay zero.
  bytes[26] = 1;
  bytes[28] = 24;
  return bytes;
}

// Changes the first match only, so the search text must reach far enough to pick the right place.
// If it is not found the test fails here instead of running on an unbent tree; ASSERT_NE leaves
// only this function, so the caller still goes on.
void replace_once(const fs::path& path, const std::string& from, const std::string& to) {
  std::string text = read_file(path);
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from << " in " << path;
  text.replace(at, from.size(), to);
  write_file(path, text);
}

TEST(ContentCheck, ShippedContentIsClean) {
  const RunResult result = run_command({kTool, "check", kShipped.string()});
  EXPECT_EQ(result.status, 0) << result.output;
  // With a start position of 0, rfind can match only at the very beginning, so this tests the
  // output's prefix.
  EXPECT_EQ(result.output.rfind("content ok: ", 0), 0u) << result.output;
  // A single line leaves no room for warnings, which the status alone would let through.
  EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1);
}

// The shipped art and sprite list with a small weapon table and level files of the test's own,
// so each case breaks one thing in a tree that is otherwise clean.
class BrokenContent : public ::testing::Test {
 protected:
  void SetUp() override {
    // The cases of a table call this again, each for a tree of its own.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
      fs::remove_all(entry.path());
    }
    fs::create_directories(dir_ / "data");
    fs::copy(kShipped / "art", dir_ / "art", fs::copy_options::recursive);
    fs::copy_file(kShipped / "data" / "sprites.txt", dir_ / "data" / "sprites.txt");
    // Two weapons: pickup sets 26 and 27, bullet sets 7 and 20.
    write_file(dir_ / "data" / "weapon.txt",
               "2\nGun, 26, 1, 7, 0, 0.4, 160\nBetter, 27, 2, 20, 0, 0.3, 200\n");
    // Expected places count tokens from 1 after the comment line: the columns and rows are tokens
    // 1 and 2, then each cell takes two, sprite before weapon. With three columns, row 2, column 3
    // is the sixth cell, so its sprite is token 3 + 2 * 5 = 13 and its weapon token 14.
    for (int level = 0; level < 5; ++level) {
      write_file(
          dir_ / "data" / ("m" + std::to_string(level) + ".txt"),
          "// columns and rows then a sprite and a weapon per cell\n3\n2\n1,1, 2,2, 0,0\n0,0, 1,1, "
          "1,2\n");
    }
  }

  RunResult check() { return run_command({kTool, "check", dir_.string()}); }

  // Must stay ahead of dir_, which is initialised from it.
  ScratchDir scratch_{"check"};
  const fs::path dir_ = scratch_.path();
};

// Shows that status 1 in the table below comes from the bend and not from the tree it starts with.
TEST_F(BrokenContent, FixtureIsClean) {
  const RunResult result = check();
  EXPECT_EQ(result.status, 0) << result.output;
}

TEST_F(BrokenContent, EachFaultIsReportedWithItsPlace) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> bend;
    const char* expected;
  };
  // In weapon.txt the count is token 1 and each weapon takes seven more, so weapon 1 has its
  // pickup set at token 3, and weapon 2 has its damage at 11, its bullet set at 12 and its fire
  // interval at 14.
  const Case cases[] = {
      {"too few sets",
       [](const fs::path& d) { replace_once(d / "data" / "sprites.txt", "\n36\n", "\n35\n"); },
       "data/sprites.txt: token 1: only 35 sets"},
      {"negative set count",
       [](const fs::path& d) { replace_once(d / "data" / "sprites.txt", "\n36\n", "\n-2\n"); },
       "data/sprites.txt: token 1: set count -2 is outside 0 to 32767"},
      {"letters short",
       [](const fs::path& d) {
         replace_once(d / "data" / "sprites.txt", "letters, 26", "letters, 25");
       },
       "set 9 (letters) has 25 frames; the font needs 26"},
      {"digits short",
       [](const fs::path& d) {
         replace_once(d / "data" / "sprites.txt", "digits, 11", "digits, 10");
       },
       "set 10 (digits) has 10 frames; the font needs 11"},
      {"frame count out of range",
       [](const fs::path& d) { replace_once(d / "data" / "sprites.txt", "spark, 1", "spark, 0"); },
       "data/sprites.txt: token 7: set 3 (spark): frame count 0 is outside 1 to 256"},
      {"missing frame", [](const fs::path& d) { fs::remove(d / "art" / "saucer2.bmp"); },
       "set 12 (saucer) frame 2: frame file art/saucer2.bmp is missing"},
      {"missing frame 0", [](const fs::path& d) { fs::remove(d / "art" / "barrier0.bmp"); },
       "set 4 (barrier): frame file art/barrier0.bmp is missing"},
      {"unreadable frame",
       [](const fs::path& d) { write_file(d / "art" / "ship1.bmp", "not a picture at all"); },
       "set 6 (ship) frame 1: frame file art/ship1.bmp is unreadable"},
      {"frame larger than frame 0",
       [](const fs::path& d) {
         // Removed first: copying over a file is not supported everywhere (wine).
         fs::remove(d / "art" / "ship1.bmp");
         fs::copy_file(d / "art" / "barrier0.bmp", d / "art" / "ship1.bmp");
       },
       "art/ship1.bmp is 24 x 12 pixels, larger than frame 0 (16 x 10)"},
      {"missing pickup set",
       [](const fs::path& d) { replace_once(d / "data" / "weapon.txt", "Gun, 26", "Gun, 99"); },
       "data/weapon.txt: token 3: weapon 1 (Gun): pickup sprite set 99 does not exist"},
      {"missing bullet set",
       [](const fs::path& d) { replace_once(d / "data" / "weapon.txt", "2, 20,", "2, 0,"); },
       "data/weapon.txt: token 12: weapon 2 (Better): bullet sprite set 0 does not exist"},
      {"negative weapon count",
       [](const fs::path& d) { replace_once(d / "data" / "weapon.txt", "2\n", "-1\n"); },
       "data/weapon.txt: token 1: weapon count -1 is negative"},
      {"weapon beyond the table",
       [](const fs::path& d) { replace_once(d / "data" / "m1.txt", "0,0, 1,1,", "0,0, 1,3,"); },
       "data/m1.txt: row 2, column 2 (token 12): weapon 3 is outside 0 to 2"},
      {"negative weapon",
       [](const fs::path& d) { replace_once(d / "data" / "m0.txt", "1,1, 2,2", "1,-1, 2,2"); },
       "data/m0.txt: row 1, column 1 (token 4): weapon -1 is outside 0 to 2"},
      {"missing alien set",
       [](const fs::path& d) { replace_once(d / "data" / "m4.txt", "1,2\n", "37,2\n"); },
       "data/m4.txt: row 2, column 3 (token 13): sprite set 37 does not exist"},
      {"alien damage",
       [](const fs::path& d) { replace_once(d / "data" / "weapon.txt", "27, 2,", "27, 4,"); },
       "data/weapon.txt: token 11: weapon 2 arms aliens (first at data/m0.txt row 1, column 2"},
      {"negative columns",
       [](const fs::path& d) { replace_once(d / "data" / "m3.txt", "\n3\n", "\n-3\n"); },
       "data/m3.txt: token 1: column count -3 is negative"},
      {"negative rows",
       [](const fs::path& d) { replace_once(d / "data" / "m2.txt", "\n2\n", "\n-2\n"); },
       "data/m2.txt: token 2: row count -2 is negative"},
      {"missing level", [](const fs::path& d) { fs::remove(d / "data" / "m3.txt"); },
       "data/m3.txt: missing"},
      // Content made to hurt: each must be reported, and none may make the check itself
      // overflow, read out of bounds or allocate without bound.
      {"huge frame count",
       [](const fs::path& d) {
         // One more than int32_t can hold, so the message shows the number as written only if it
         // was read into something wider.
         replace_once(d / "data" / "sprites.txt", "spark, 1", "spark, 2147483648");
       },
       "set 3 (spark): frame count 2147483648 is outside 1 to 256"},
      {"set beyond its memory budget",
       [](const fs::path& d) {
         // 256 is the highest frame count allowed, so only the size is at fault. 256 frames of
         // 4096 x 4096 pixels at 4 bytes come to 17179869184 bytes, and 4 more for each frame make
         // the 17179870208 expected. The total needs more than 32 bits, and it has to come from
         // the header, as the file holds no pixels.
         replace_once(d / "data" / "sprites.txt", "spark, 1", "spark, 256");
         write_file(d / "art" / "spark0.bmp", bare_header(4096, 4096));
       },
       "token 6: set 3 (spark): 17179870208 bytes of frames is more than a set may take "
       "(64 MiB); the game keeps no frames for it"},
      {"catalogue beyond its memory budget",
       [](const fs::path& d) {
         // Sixteen sets of 32 MiB fit in 512 MiB; the seventeenth does not.
         std::string sets;
         // Each set takes 2048 * 4095 * 4 + 4 = 33546244 bytes. Being one row short of 32 MiB
         // matters: sixteen of them leave 131008 bytes of the 512 MiB for the 36 shipped sets that
         // come first, where 4096 rows would leave nothing.
         for (int i = 1; i <= 17; ++i) {
           sets += "big" + std::to_string(i) + ", 1\n";
           write_file(d / "art" / ("big" + std::to_string(i) + "0.bmp"), bare_header(2048, 4095));
         }
         // The count has to grow with the list: 36 shipped sets and 17 new ones make 53, so big17
         // is set 53.
         replace_once(d / "data" / "sprites.txt", "\n36\n", "\n53\n");
         write_file(d / "data" / "sprites.txt", read_file(d / "data" / "sprites.txt") + sets);
       },
       "set 53 (big17): 33546244 bytes of frames would take the catalogue past 512 MiB; the "
       "game keeps no frames for it"},
      {"huge weapon count",
       [](const fs::path& d) { replace_once(d / "data" / "weapon.txt", "2\n", "2147483647\n"); },
       "data/weapon.txt: token 1: weapon count 2147483647 is above 32767; the game loads no "
       "weapons"},
      {"more cells than the game loads",
       [](const fs::path& d) {
         // 101 columns by 100 rows is 10100 cells, just over the limit, though neither side is
         // large by itself.
         write_file(d / "data" / "m2.txt",
                    "101\n" + std::to_string(kMaxFormationCells / 100) + "\n1,1\n");
       },
       "data/m2.txt: 101 x 100 cells is more than the game's 10000; it loads no aliens"},
      {"no cells beside a huge side",
       [](const fs::path& d) { write_file(d / "data" / "m1.txt", "0\n2147483647\n1,1\n"); },
       "data/m1.txt: 0 x 2147483647 cells: no aliens, so the level is cleared at once"},
      {"huge rows and columns",
       [](const fs::path& d) {
         // The product is close to 2 to the power 62, far beyond 32 bits.
         write_file(d / "data" / "m1.txt", "2147483647\n2147483647\n1,1\n");
       },
       "data/m1.txt: 2147483647 x 2147483647 cells is more than the game's"},
      {"garbage level",
       [](const fs::path& d) {
         // The length is given because the zero byte would otherwise end the string. The literal
         // is split because a hex escape takes every hex digit that follows, so "\x01E" would
         // swallow the E.
         write_file(d / "data" / "m4.txt", std::string("\x7f\x01"
                                                       "ELF\xff\0\xfe,zz",
                                                       11));
       },
       "data/m4.txt: the sizes '\\x7F\\x01ELF\\xFF\\x00\\xFE' and 'zz' are not numbers"},
      {"level that is a folder",
       [](const fs::path& d) {
         // The file has to go first, since a directory cannot be created under a name already
         // taken.
         fs::remove(d / "data" / "m0.txt");
         fs::create_directory(d / "data" / "m0.txt");
       },
       "data/m0.txt: a directory, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rebuilds the tree so that no case inherits an earlier bend. The checks below are EXPECTs, so
    // one failing case does not hide the rest.
    SetUp();
    c.bend(dir_);
    const RunResult result = check();
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find(c.expected), std::string::npos) << result.output;
  }
}

// What the game does as the rules say but a modder may not expect: reported, but not a fault.
TEST_F(BrokenContent, WarningsNameTheirPlaceAndStillPass) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> bend;
    const char* expected;
  };
  // In the last case the file holds four of its six cells, so with three columns the first one
  // lacking is cell 5, at row 2, column 2.
  const Case cases[] = {
      {"gun faster than the bullets step",
       [](const fs::path& d) { replace_once(d / "data" / "weapon.txt", "0.3, 200", "0.04, 200"); },
       "data/weapon.txt: token 14: warning: weapon 2 (Better): fire interval 0.04 s is below the "
       "bullets' 0.05 s step; while it fires, no bullet in flight moves"},
      {"weapon rows past the end of the file",
       [](const fs::path& d) { replace_once(d / "data" / "weapon.txt", "2\n", "4\n"); },
       "data/weapon.txt: warning: the file ends before weapon 3 of 4; weapons 3 to 4 have empty "
       "names and every number 0"},
      {"level shorter than its size",
       [](const fs::path& d) { write_file(d / "data" / "m3.txt", "3\n2\n1,1, 2,2, 0,0\n1,1"); },
       "data/m3.txt: warning: the file ends before cell 5 of 6 (row 2, column 2); the rest are "
       "empty cells"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    c.bend(dir_);
    const RunResult result = check();
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find(c.expected), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("content ok: "), std::string::npos) << result.output;
  }
}

// The check counts each set's memory as the catalogue does, its tables of opaque runs included,
// so the budget it leaves for the next set is the one the game leaves.
TEST_F(BrokenContent, CountsTheFramesMemoryAsTheGameDoes) {
  // The check and the loader are called without a path, so the working directory chooses the tree.
  // It belongs to the whole process and must be put back for later tests; an ASSERT before that
  // point would return early and skip it.
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  reset_script_platform(Script{});
  const ContentReport report = check_content();
  auto state = std::make_unique<GameState>();
  load_sprites(*state);
  size_t taken = 0;
  size_t blocks = 0;
  // Sets are numbered from 1. The sizes must be summed before free_sprites releases the frames.
  for (int32_t set = 1; set <= sprite_count(*state); ++set) {
    taken += sprite_set_bytes(state->sprites[static_cast<size_t>(set)]);
    blocks += state->sprites[static_cast<size_t>(set)].frames.size() * sizeof(uint32_t);
  }
  free_sprites(*state);
  fs::current_path(before);
  EXPECT_TRUE(report.faults.empty());
  // Guards the comparison below: if no frame had a table, equal totals would not show that the
  // check counts tables.
  EXPECT_GT(taken, blocks) << "the shipped art has frames with tables";
  EXPECT_EQ(report.frame_bytes, taken);
}

// Three faults in two files must all appear after one run, so the check may not stop at the first.
// Sprite set 40 is beyond the 36 listed and weapon 9 beyond the two in the table.
TEST_F(BrokenContent, EveryFaultGetsItsOwnLine) {
  replace_once(dir_ / "data" / "weapon.txt", "Gun, 26", "Gun, 99");
  replace_once(dir_ / "data" / "m0.txt", "1,1, 2,2", "40,1, 2,9");
  const RunResult result = check();
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.output.find("pickup sprite set 99"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("row 1, column 1 (token 3): sprite set 40"), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("row 1, column 2 (token 6): weapon 9"), std::string::npos)
      << result.output;
}

}  // namespace
