// The content check on the sound list: a missing list or a short one is a warning, since the
// game then plays silence; a listed file that is missing or that the reader refuses, and a name
// that would leave the sound folder, are faults naming the event.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_command.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kTool = std::string(ZORBLAX_BINARY_DIR) + "/zorblax-tool";
const fs::path kShipped = fs::path(ZORBLAX_BINARY_DIR) / "content";

class SoundCheck : public ::testing::Test {
 protected:
  void SetUp() override { fs::copy(kShipped, dir_, fs::copy_options::recursive); }
  RunResult check() { return run_command({kTool, "check", dir_.string()}); }
  void write(const fs::path& path, const std::string& text) {
    std::ofstream(dir_ / path, std::ios::binary) << text;
  }
  ScratchDir scratch_{"sound-check"};
  const fs::path dir_ = scratch_.path();
};

TEST_F(SoundCheck, TheShippedSoundsAllPlay) {
  const RunResult result = check();
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find(", 20 sounds, "), std::string::npos) << result.output;
}

TEST_F(SoundCheck, AMissingOrShortListIsAWarning) {
  fs::remove(dir_ / "data" / "sounds.txt");
  RunResult result = check();
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("data/sounds.txt: warning: missing: the game plays no sound"),
            std::string::npos)
      << result.output;

  write("data/sounds.txt", "18\nshot_light\nshot_medium\n");
  result = check();
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("data/sounds.txt: warning: lists 2 of 20 events; silent: "
                               "shot_heavy, alien_shot,"),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find(", 2 sounds, "), std::string::npos) << result.output;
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

// What editors and accidents leave in the sound folder, each named as what it is: a directory,
// a named pipe (which the check must not wait on), 24-bit samples in the extensible format.
TEST_F(SoundCheck, FaultsNameWhatTheFileIs) {
  write("data/sounds.txt", "4\nfolder\npipe\ndeep\nshot_light\n");
  fs::create_directory(dir_ / "sound" / "folder.wav");
#ifndef _WIN32
  ASSERT_EQ(::mkfifo((dir_ / "sound" / "pipe.wav").c_str(), 0600), 0);
#else
  // Windows has no named pipes among its files: a directory stands in for the pipe there.
  fs::create_directory(dir_ / "sound" / "pipe.wav");
#endif
  // 48 kHz mono, 3 bytes a sample, then the extension: its size, 24 valid bits, a channel
  // mask and the PCM sub-format's GUID; two samples.
  const char kDeep[] =
      "RIFF\0\0\0\0WAVEfmt \x28\0\0\0\xFE\xFF\x01\0\x80\xBB\0\0"
      "\x80\x32\x02\0\x03\0\x18\0\x16\0\x18\0\x04\0\0\0"
      "\x01\0\0\0\0\0\x10\0\x80\0\0\xAA\0\x38\x9B\x71"
      "data\x06\0\0\0\x01\x02\x03\x04\x05\x06";
  std::string deep(kDeep, sizeof kDeep - 1);
  deep[4] = static_cast<char>(deep.size() - 8);
  write("sound/deep.wav", deep);
  const RunResult result = run_command(within_seconds(20, {kTool, "check", dir_.string()}));
  EXPECT_EQ(result.status, 1) << result.output;
#ifndef _WIN32
  const char* const kPipe = "a named pipe, not a file";
#else
  const char* const kPipe = "a directory, not a file";
#endif
  const std::vector<std::string> faults = {
      "event 1 (shot_light): sound file sound/folder.wav is a directory, not a file",
      "event 2 (shot_medium): sound file sound/pipe.wav is " + std::string(kPipe),
      "event 3 (shot_heavy): sound file sound/deep.wav: 24-bit samples (only 8- and 16-bit "
      "PCM plays)"};
  for (const std::string& expected : faults) {
    EXPECT_NE(result.output.find(expected), std::string::npos) << expected << "\n" << result.output;
  }
  EXPECT_EQ(result.output.find("event 4 "), std::string::npos) << result.output;
}

}  // namespace
