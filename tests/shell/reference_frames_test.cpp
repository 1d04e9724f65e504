// The title menu, the "Level 1" banner and the "Paused" screen as the player sees them, drawn
// with the shipped content and compared pixel for pixel with the committed pictures. Run with
// ZORBLAX_UPDATE_REFERENCES=1 to draw the pictures anew after a deliberate change of a screen.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/internal/pages.h"
#include "platform/platform.h"
#include "platform/script/script_platform.h"
#include "replay/replay.h"
#include "shell/program.h"
#include "shell/title_menu.h"
#include "state/game_state.h"
#include "support/scratch_dir.h"

namespace {

struct StopRun {};

struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

bool read_frame(const std::string& path, Frame& frame) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  frame.width = static_cast<int>(image.width);
  frame.height = static_cast<int>(image.height);
  frame.rgb.assign(PNG_IMAGE_SIZE(image), 0);
  const bool read = png_image_finish_read(&image, nullptr, frame.rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return read;
}

bool updating_references() {
  const char* update = std::getenv("ZORBLAX_UPDATE_REFERENCES");
  return update != nullptr && std::string(update) == "1";
}

// Into the first level: Start Game, Escape through the intro. Both screens start this way.
constexpr const char* kToBanner =
    "0.05 mouse 160 84\n"
    "0.10 press left\n"
    "0.15 release left\n"
    "0.50 down 1\n"
    "0.60 up 1\n";

struct ReferenceCase {
  const char* name;    // the picture is tests/shell/reference/NAME.png
  std::string script;  // after kToBanner
  double shot_time;    // virtual seconds; falls in a wait that draws nothing
};

const ReferenceCase kCases[] = {
    // The banner waits for a key, so the run ends on it.
    {"banner", "1.50 end\n", 1.2},
    // A second of play with fire held and the ship moving right, then P: the formation has
    // marched, bullets are in flight, a saucer has come in, and the pause holds it all still.
    {"paused",
     "0.80 down 57\n"
     "0.85 up 57\n"
     "1.00 down 57\n"
     "1.00 down 77\n"
     "1.60 up 77\n"
     "2.00 down 25\n"
     "2.05 up 57\n"
     "2.10 up 25\n"
     "3.00 end\n",
     2.5},
};

// Runs the real program on the scripted platform, as `zorblax-tool replay` does, and returns
// the path of the frame shown at the case's time, saved in `scratch`.
std::string render(const ReferenceCase& reference, int run, const ScratchDir& scratch) {
  Script script;
  std::string error;
  EXPECT_TRUE(parse_script(std::string(kToBanner) + reference.script, script, error)) << error;
  // The random generator is seeded from the clock: a fixed origin is what makes the aliens'
  // fire and the stars the same on every run, whatever the platform's default becomes.
  script.settings.clock_origin = 3000.25;
  ReplayOptions options;
  std::string path = scratch.file(std::string(reference.name) + "-" + std::to_string(run) + ".png");
  options.shots.push_back({reference.shot_time, path});
  const ReplayResult result = replay_program(script, options, run_program);
  EXPECT_TRUE(result.script_ended) << reference.name << ": the program left before the script end";
  for (const std::string& problem : result.problems) ADD_FAILURE() << problem;
  return path;
}

// Counts differing pixels and names the first, so a failure says where to look.
void expect_same_frame(const Frame& actual, const Frame& expected, const std::string& what) {
  ASSERT_EQ(actual.width, expected.width) << what;
  ASSERT_EQ(actual.height, expected.height) << what;
  int differing = 0;
  int first = -1;
  for (size_t i = 0; i < actual.rgb.size(); i += 3) {
    if (actual.rgb[i] != expected.rgb[i] || actual.rgb[i + 1] != expected.rgb[i + 1] ||
        actual.rgb[i + 2] != expected.rgb[i + 2]) {
      if (differing++ == 0) first = static_cast<int>(i / 3);
    }
  }
  EXPECT_EQ(differing, 0) << what << ": first difference at (" << first % actual.width << ", "
                          << first / actual.width << ")";
}

// Compares the frame at frame_path with tests/shell/reference/NAME.png, after writing it there
// when the pictures are being drawn anew.
void expect_matches_picture(const std::string& frame_path, const std::string& name) {
  const std::string picture = ZORBLAX_SOURCE_DIR "/tests/shell/reference/" + name + ".png";
  if (updating_references()) {
    std::filesystem::create_directories(std::filesystem::path(picture).parent_path());
    std::filesystem::copy_file(frame_path, picture,
                               std::filesystem::copy_options::overwrite_existing);
  }
  Frame actual, expected;
  ASSERT_TRUE(read_frame(frame_path, actual));
  ASSERT_TRUE(read_frame(picture, expected))
      << picture << " is missing; run once with ZORBLAX_UPDATE_REFERENCES=1 to draw it";
  expect_same_frame(actual, expected, name);
  // A black picture would match a screen that draws nothing.
  int lit = 0;
  for (uint8_t channel : expected.rgb) lit += channel != 0;
  EXPECT_GT(lit, 0);
}

// Draws the menu with the shipped content and saves the second frame the window showed (the
// first flip after opening the screen shows the other, still black, page).
std::string render_title_menu(const ScratchDir& scratch) {
  reset_script_platform(Script{});
  auto state = std::make_unique<GameState>();
  init_game(*state);
  int flips = 0;
  set_flip_hook([&flips] {
    if (++flips == 2) throw StopRun{};
  });
  try {
    title_menu(*state);
  } catch (const StopRun&) {
  }
  set_flip_hook(nullptr);
  std::string path = scratch.file("title.png");
  EXPECT_TRUE(save_page_png(path));
  return path;
}

TEST(ReferenceFrameTest, TitleMenuMatchesItsPicture) {
  const ScratchDir scratch("reference");
  expect_matches_picture(render_title_menu(scratch), "title");
}

TEST(ReferenceFramesTest, BannerAndPauseMatchTheirPictures) {
  const ScratchDir scratch("reference");
  for (const ReferenceCase& reference : kCases) {
    SCOPED_TRACE(reference.name);
    expect_matches_picture(render(reference, 0, scratch), reference.name);
  }
}

// The paused frame holds a second of play; a run that read uninitialised memory or the real
// clock would draw it differently the second time in the same process.
TEST(ReferenceFramesTest, PausedFrameIsTheSameOnEveryRun) {
  const ReferenceCase& paused = kCases[1];
  const ScratchDir scratch("reference");
  Frame first, second;
  const std::string first_path = render(paused, 1, scratch);
  const std::string second_path = render(paused, 2, scratch);
  ASSERT_TRUE(read_frame(first_path, first));
  ASSERT_TRUE(read_frame(second_path, second));
  expect_same_frame(second, first, "paused, run twice");
}

}  // namespace
