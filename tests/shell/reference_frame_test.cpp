// The title menu as the player sees it, drawn with the shipped content, compared pixel for
// pixel with the committed picture. Run with ZORBLAX_UPDATE_REFERENCES=1 to draw the picture
// anew after a deliberate change of the menu or its font.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/pages.h"
#include "platform/platform.h"
#include "platform/script/script_platform.h"
#include "shell/game_state.h"
#include "shell/title_menu.h"

namespace {

struct StopRun {};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

bool read_png(const std::string& path, Picture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb.assign(PNG_IMAGE_SIZE(image), 0);
  const bool read = png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return read;
}

bool updating_references() {
  const char* update = std::getenv("ZORBLAX_UPDATE_REFERENCES");
  return update != nullptr && std::string(update) == "1";
}

// Draws the menu with the shipped content and saves the second frame the window showed (the
// first flip after opening the screen shows the other, still black, page).
std::string render_title_menu() {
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
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("zorblax-title-" + std::to_string(::getpid()) + ".png"))
                               .string();
  EXPECT_TRUE(save_page_png(path));
  return path;
}

TEST(ReferenceFrameTest, TitleMenuMatchesItsPicture) {
  const std::string reference = ZORBLAX_SOURCE_DIR "/tests/shell/reference/title.png";
  const std::string frame = render_title_menu();
  if (updating_references()) {
    std::filesystem::create_directories(std::filesystem::path(reference).parent_path());
    std::filesystem::copy_file(frame, reference, std::filesystem::copy_options::overwrite_existing);
  }
  Picture expected, actual;
  ASSERT_TRUE(read_png(frame, actual));
  std::filesystem::remove(frame);
  ASSERT_TRUE(read_png(reference, expected))
      << reference << " is missing; run once with ZORBLAX_UPDATE_REFERENCES=1 to draw it";
  ASSERT_EQ(actual.width, expected.width);
  ASSERT_EQ(actual.height, expected.height);
  int differing = 0;
  int first_x = -1, first_y = -1;
  for (size_t i = 0; i < actual.rgb.size(); i += 3) {
    if (actual.rgb[i] != expected.rgb[i] || actual.rgb[i + 1] != expected.rgb[i + 1] ||
        actual.rgb[i + 2] != expected.rgb[i + 2]) {
      if (differing++ == 0) {
        first_x = static_cast<int>(i / 3) % actual.width;
        first_y = static_cast<int>(i / 3) / actual.width;
      }
    }
  }
  EXPECT_EQ(differing, 0) << "first difference at (" << first_x << ", " << first_y << ")";
  // A picture of nothing would match a menu that draws nothing.
  int lit = 0;
  for (uint8_t channel : expected.rgb) lit += channel != 0;
  EXPECT_GT(lit, 0);
}

}  // namespace
