// The content check on the music: the shipped score reads whole; a listed track that is
// missing, is no regular file or breaks the format is a fault named with its file and line;
// a missing list or a scene left without a track is a warning, since the game plays silence.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_command.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Runs the tool's check command as a child process on a scratch copy of the built content and
// judges it by exit status and by text found in its output. Tests bend the copy first, by
// overwriting, adding or removing files, so the built tree stays as it was. A run with warnings
// alone exits with 0, and one with faults exits with 1.
const std::string kTool = std::string(ZORBLAX_BINARY_DIR) + "/zorblax-tool";
const fs::path kShipped = fs::path(ZORBLAX_BINARY_DIR) / "content";

class MusicCheck : public ::testing::Test {
 protected:
  void SetUp() override { fs::copy(kShipped, dir_, fs::copy_options::recursive); }
  RunResult check() { return run_command({kTool, "check", dir_.string()}); }
  void write(const fs::path& path, const std::string& text) {
    std::ofstream(dir_ / path, std::ios::binary) << text;
  }
  // Must stay declared before dir_: members are initialised in declaration order, and dir_ takes
  // its path from this one.
  ScratchDir scratch_{"music-check"};
  const fs::path dir_ = scratch_.path();
};

TEST_F(MusicCheck, TheShippedScoreReadsWhole) {
  const RunResult result = check();
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find(", 11 music tracks\n"), std::string::npos) << result.output;
}

TEST_F(MusicCheck, FaultsNameTheFileAndLine) {
  const std::string kit = "instrument lead\nwave square\n";
  // A listed track counts for its scene even when it fails to read: title, story and level1 to
  // level3 are all broken below, yet the warning about silent scenes does not name them.
  write("data/music.txt", "title, story\nlevel1\nlevel2\nlevel3\ngone\nplace\n../title\n");
  write("music/title.txt", kit + "pattern a\nc4 x4\nvoice lead a\n");
  write("music/story.txt", kit + "pattern a\nc4:999\nvoice lead a\n");
  write("music/level1.txt", kit + "pattern a\nc4\nvoice bass a\n");
  write("music/level2.txt", kit +
                                "loop\npattern a\nc4\npattern b\nc4 d4\nvoice lead a\n"
                                "voice lead b\n");
  write("music/level3.txt", kit + "pattern a\nc4 @drums c4\nvoice lead a\n");
  fs::create_directory(dir_ / "music" / "place.txt");
  const RunResult result = check();
  EXPECT_EQ(result.status, 1) << result.output;
  for (const char* line : {
           "music/title.txt:4: unknown note 'x4'",
           "music/story.txt:4: bad length in 'c4:999'",
           "music/level1.txt:5: no instrument 'bass'",
           "music/level2.txt:8: bad length: the voice lasts 1 steps and the track 2",
           "music/level3.txt:4: no instrument 'drums'",
           "data/music.txt: track gone: music file music/gone.txt: missing",
           "data/music.txt: track place: music file music/place.txt: a directory, not a file",
           "data/music.txt: '../title' is no track name",
           ("data/music.txt: warning: no track for the scenes banner, cleared, game_over, ending, "
            "level4, level5 (silent)"),
       }) {
    EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
  }
}

TEST_F(MusicCheck, AMissingListIsAWarning) {
  fs::remove(dir_ / "data" / "music.txt");
  const RunResult result = check();
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("data/music.txt: warning: missing: the game plays no music"),
            std::string::npos)
      << result.output;
}

}  // namespace
