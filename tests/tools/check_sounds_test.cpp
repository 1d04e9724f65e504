// The content check on the sound list: a missing list or a short one is a warning, since the
// game then plays silence; a listed file that is missing or that the reader refuses, and a name
// that would leave the sound folder, are faults naming the event.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_command.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kTool = std::string(ZORBLAX_BINARY_DIR) + "/zorblax-tool";
const fs::path kShipped = fs::path(ZORBLAX_BINARY_DIR) / "content";

// Each test works on its own full copy of the shipped content, so it can delete or rewrite files
// without touching the built tree.
class SoundCheck : public ::testing::Test {
 protected:
  // Without the recursive option the folders inside the content, such as data and sound, would be
  // left out.
  void SetUp() override { fs::copy(kShipped, dir_, fs::copy_options::recursive); }
  RunResult check() { return run_command(kTool + " check " + dir_.string()); }
  void write(const fs::path& path, const std::string& text) {
    std::ofstream(dir_ / path, std::ios::binary) << text;
  }
  ScratchDir scratch_{"sound-check"};
  const fs::path dir_ = scratch_.path();
};

TEST_F(SoundCheck, TheShippedSoundsAllPlay) {
  const RunResult result = check();
  EXPECT_EQ(result.status, 0) << result.output;
  // The comma and space in front keep a count such as 120 from matching.
  EXPECT_NE(result.output.find(", 20 sounds\n"), std::string::npos) << result.output;
}

TEST_F(SoundCheck, AMissingOrShortListIsAWarning) {
  fs::remove(dir_ / "data" / "sounds.txt");
  RunResult result = check();
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("data/sounds.txt: warning: missing: the game plays no sound"),
            std::string::npos)
      << result.output;

  // The list promises 18 names and holds two. The warning goes by the names present, so the silent
  // events start at the third, shot_heavy.
  write("data/sounds.txt", "18\nshot_light\nshot_medium\n");
  result = check();
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("data/sounds.txt: warning: lists 2 of 20 events; silent: "
                               "shot_heavy, alien_shot,"),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find(", 2 sounds\n"), std::string::npos) << result.output;
}

TEST_F(SoundCheck, ListedFilesThatWillNotPlayAreFaults) {
  // A name's place in the list, counted from 1 after the number, is its event: 'none' is event 1
  // and 'broken' event 4.
  write("data/sounds.txt", "5\nnone\n../art/ship0\ngone\nbroken\nshot_light\n");
  // The length is given because the bytes include zeros, which would end a plain literal early.
  // The size field 04 01 00 00 is little-endian, 4 + 1 x 256 = 260, in a file of 12 bytes.
  write("sound/broken.wav", std::string("RIFF\x04\x01\0\0WAVE", 12));
  const RunResult result = check();
  EXPECT_EQ(result.status, 1) << result.output;
  for (const char* expected :
       {"data/sounds.txt: event 2 (shot_medium): '../art/ship0' is no sound name",
        "data/sounds.txt: event 3 (shot_heavy): sound file sound/gone.wav is missing",
        "data/sounds.txt: event 4 (alien_shot): sound file sound/broken.wav: a chunk size of 260 "
        "that the file does not hold"}) {
    EXPECT_NE(result.output.find(expected), std::string::npos) << expected << "\n" << result.output;
  }
  // 'none' is a valid entry for a silent event, and event 5 names a shipped sound, so neither may
  // be reported.
  EXPECT_EQ(result.output.find("event 1 "), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("event 5 "), std::string::npos) << result.output;
}

}  // namespace
