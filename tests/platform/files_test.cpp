// Every reader refuses what is not a regular file, at once and with the right reason: a named
// pipe with no writer (which a plain open would wait on for ever), a directory and a device.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif
#include <cstdint>
#include <string>
#include <vector>

#include "platform/internal/bmp.h"
#include "platform/internal/files.h"
#include "platform/internal/wav.h"
#include "platform/platform.h"
#include "support/scratch_dir.h"

namespace {

// A reader that waits on the pipe fails the test by the alarm instead of hanging the suite.
class NotAFile : public ::testing::Test {
 protected:
#ifndef _WIN32
  void SetUp() override {
    ASSERT_EQ(::mkfifo(pipe_.c_str(), 0600), 0);
    std::signal(SIGALRM, SIG_DFL);
    ::alarm(10);
  }
  void TearDown() override {
    ::alarm(0);
  }
#endif

  struct Case {
    std::string path;
    FileRefusal refusal;
    const char* words;
  };
  std::vector<Case> cases() const {
    std::vector<Case> all = {
        {scratch_.path().string(), FileRefusal::kDirectory, "a directory, not a file"},
        {scratch_.file("gone.wav"), FileRefusal::kMissing, "missing"}};
#ifndef _WIN32
    // Windows has no named pipes or devices among the paths of its files.
    all.push_back({pipe_, FileRefusal::kPipe, "a named pipe, not a file"});
    all.push_back({"/dev/null", FileRefusal::kDevice, "a device, not a file"});
#endif
    return all;
  }

  ScratchDir scratch_{"not-a-file"};
  const std::string pipe_ = scratch_.file("pipe.wav");
};

TEST_F(NotAFile, EveryReaderRefusesItAtOnceAndSaysWhatItIs) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.path);
    FileRefusal refusal = FileRefusal::kNone;
    EXPECT_FALSE(open_regular_file(c.path, "rb", &refusal));
    EXPECT_EQ(refusal, c.refusal);
    EXPECT_EQ(describe_file_refusal(refusal), c.words);
    std::string bytes = "kept";
    EXPECT_EQ(read_regular_file(c.path, bytes), c.refusal);
    EXPECT_EQ(bytes, "kept");
    EXPECT_EQ(open_game_file(c.path, "r"), nullptr);

    std::vector<int16_t> samples = {42};
    const WavOutcome wav = read_wav(c.path, samples);
    EXPECT_EQ(wav.fault,
              c.refusal == FileRefusal::kMissing ? WavFault::kCannotOpen : WavFault::kNotAFile);
    EXPECT_EQ(describe_wav_fault(wav), c.words);
    EXPECT_EQ(samples, std::vector<int16_t>{42});

    uint32_t slot[4] = {1, 2, 3, 4};
    const BmpOutcome bmp = read_bmp(c.path, slot, 4);
    EXPECT_EQ(bmp.fault,
              c.refusal == FileRefusal::kMissing ? BmpFault::kCannotOpen : BmpFault::kNotAFile);
    EXPECT_EQ(inspect_bmp(c.path).fault, bmp.fault);
    if (bmp.fault == BmpFault::kNotAFile) {
      EXPECT_EQ(describe_bmp_fault(bmp), c.words);
    }
    EXPECT_EQ(slot[0], 1u);
  }
}

TEST_F(NotAFile, ARegularFileStillOpensForEveryReader) {
  const std::string path = scratch_.file("plain.txt");
  {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("12,34\n", file);
    std::fclose(file);
  }
  std::string bytes;
  EXPECT_EQ(read_regular_file(path, bytes), FileRefusal::kNone);
  EXPECT_EQ(bytes, "12,34\n");
  std::FILE* file = open_game_file(path, "r");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::fgetc(file), '1');
  std::fclose(file);
}

}  // namespace
