// The sprite catalogue: which files a sprite list names, what a set keeps when its files or
// counts are odd, how sets animate across pauses, and that drawing never leaves the tables.
#include "assets/sprites.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "asset_fixture.h"
#include "platform/internal/pages.h"
#include "platform/platform.h"
#include "platform/script/script_platform.h"
#include "state/game_state.h"
#include "support/scratch_dir.h"
#include "support/sprite_sets.h"

namespace {

void start_platform(double quantum = 0.000001, double clock_origin = 3000.25) {
  Script script;
  script.settings.quantum = quantum;
  script.settings.clock_origin = clock_origin;
  reset_script_platform(script);
}

std::vector<uint32_t> work_page_copy() {
  const uint32_t* pixels = work_pixels();
  return std::vector<uint32_t>(pixels,
                               pixels + static_cast<ptrdiff_t>(page_width()) * page_height());
}

uint32_t pixel_at(int x, int y) {
  return work_pixels()[y * page_width() + x];
}

// Colour of frame k in the frame files these tests write.
uint32_t frame_colour(uint32_t k) {
  return 0x102030 + k * 0x010101;
}

class Catalogue : public testing::Test {
 protected:
  void SetUp() override { start_platform(); }
  ScratchWorkingDir scratch_;
  GameState state_;
};

TEST_F(Catalogue, NamesFrameFilesFromTheSpriteList) {
  write_game_file("data\\sprites.txt",
                  "// sprite list\r\n4\r\nship,12\r\n// name and frames\r\nwing  ,2\r\nalien, 3\r\n"
                  "ghost,1");
  for (uint32_t k = 0; k < 12; ++k) {
    write_game_file("art\\ship" + std::to_string(k) + ".bmp", solid_bmp(1, 1, frame_colour(k)));
  }
  // Only the name with its two trailing spaces has files; "wing" has none.
  write_game_file("art\\wing  0.bmp",
                  bmp24(3, 2, {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112}));
  write_game_file("art\\wing  1.bmp", solid_bmp(2, 1, 0x00FF00));
  write_game_file("art\\wing0.bmp", solid_bmp(7, 7, 0));
  write_game_file("art\\alien0.bmp", solid_bmp(2, 2, 0x0000FF));
  // Larger than frame 0: it must not be written past its slot, so it stays empty.
  write_game_file("art\\alien1.bmp", solid_bmp(4, 2, 0x0000FF));
  load_sprites(state_);

  ASSERT_EQ(sprite_count(state_), 4);
  ASSERT_EQ(state_.sprites.size(), 5u);
  EXPECT_EQ(state_.sprites[0].last_frame, 4);

  const SpriteSet& ship = state_.sprites[1];
  ASSERT_EQ(ship.frame_images.size(), 12u);
  EXPECT_EQ(ship.last_frame, 11);
  for (uint32_t k = 0; k < 12; ++k) {
    const uint32_t* image = ship.frame_images[k];
    EXPECT_EQ(image, ship.frames.data() + size_t{2} * k) << "frame " << k;
    ASSERT_EQ(image_width(image), 1u);
    EXPECT_EQ(image[1] & 0xFFFFFFu, frame_colour(k)) << "frame " << k;
  }

  const SpriteSet& wing = state_.sprites[2];
  EXPECT_EQ(wing.width, 3u);
  EXPECT_EQ(wing.height, 2u);
  ASSERT_EQ(wing.frames.size(), 2u * 7);
  EXPECT_EQ(wing.frame_images[0][1] & 0xFFFFFFu, 0x010203u);
  EXPECT_EQ(wing.frame_images[0][6] & 0xFFFFFFu, 0x101112u);
  // A smaller later frame keeps its own size inside its slot.
  EXPECT_EQ(image_width(wing.frame_images[1]), 2u);
  EXPECT_EQ(image_height(wing.frame_images[1]), 1u);

  const SpriteSet& alien = state_.sprites[3];
  EXPECT_EQ(alien.width, 2u);
  ASSERT_EQ(alien.frame_images.size(), 3u);
  EXPECT_EQ(image_width(alien.frame_images[0]), 2u);
  EXPECT_EQ(alien.frame_images[1][0], 0u) << "frame larger than frame 0 was loaded";
  EXPECT_EQ(alien.frame_images[2][0], 0u) << "missing frame is not empty";
  EXPECT_EQ(alien.frames.size(), 3u * 5) << "slots are not of frame 0's size";

  const SpriteSet& ghost = state_.sprites[4];
  EXPECT_TRUE(ghost.frames.empty());
  EXPECT_TRUE(ghost.frame_images.empty());
  EXPECT_EQ(sprite_width(state_, 4), 0);
  EXPECT_FALSE(std::filesystem::exists(host_path("art\\ghost0.bmp")))
      << "opening frame 0 created it";

  EXPECT_EQ(sprite_width(state_, 2), 3);
  EXPECT_EQ(sprite_height(state_, 2), 2);
  for (const int32_t outside : {-1, 0, 5, 40000}) {
    EXPECT_EQ(find_sprite_set(state_, outside), nullptr) << outside;
    EXPECT_EQ(sprite_width(state_, outside), 0) << outside;
  }

  free_sprites(state_);
  EXPECT_TRUE(state_.sprites.empty());
  EXPECT_EQ(sprite_count(state_), 0);
}

// Counts outside the signed 16-bit range, or below 0, give a catalogue without sets.
TEST_F(Catalogue, BadSetCountsGiveNoSets) {
  struct Case {
    const char* list;
    int32_t sets;
  };
  for (const Case& test : {Case{"-1\na,1", 0}, Case{"32768\n", 0}, Case{"40000\n", 0},
                           Case{"1e999\n", 0}, Case{"-1e999\n", 0}, Case{"nan\n", 0},
                           Case{"abc\n", 0}, Case{"2.5\n", 2}, Case{"3\n", 3}}) {
    write_game_file("data\\sprites.txt", test.list);
    load_sprites(state_);
    EXPECT_EQ(sprite_count(state_), test.sets) << test.list;
    ASSERT_EQ(state_.sprites.size(), static_cast<size_t>(test.sets) + 1) << test.list;
    EXPECT_EQ(state_.sprites[0].last_frame, test.sets) << test.list;
  }
  std::filesystem::remove(host_path("data\\sprites.txt"));
  load_sprites(state_);
  EXPECT_EQ(sprite_count(state_), 0);
  EXPECT_EQ(state_.sprites.size(), 1u);
}

// Frame counts outside 1..256 keep the 8-bit frame range and the 16-bit last frame; frames that
// were never loaded draw nothing.
TEST_F(Catalogue, FrameCountsOutsideTheRangeStaySafe) {
  write_game_file("data\\sprites.txt", "4\na,0\nb,300\nc,1e999\nd,-5");
  for (const char* name : {"a", "b", "c", "d"}) {
    write_game_file(std::string("art\\") + name + "0.bmp", solid_bmp(1, 1, 0x00FF00));
  }
  load_sprites(state_);
  ASSERT_EQ(sprite_count(state_), 4);
  EXPECT_EQ(state_.sprites[1].frame_images.size(), 256u);
  EXPECT_EQ(state_.sprites[1].last_frame, -1);
  EXPECT_EQ(state_.sprites[2].frame_images.size(), 44u);
  EXPECT_EQ(state_.sprites[2].last_frame, 299);
  EXPECT_EQ(state_.sprites[3].frame_images.size(), 256u);
  EXPECT_EQ(state_.sprites[3].last_frame, -1);
  // -5 frames: last is -6, which is 250 as an 8-bit range.
  EXPECT_EQ(state_.sprites[4].frame_images.size(), 251u);
  EXPECT_EQ(state_.sprites[4].last_frame, -6);

  open_screen(320, 240, 32, 2, 0);
  // A set whose last frame is negative never leaves frame 0.
  state_.sprites[1].frame_time = -1000;
  animate_sprites(state_);
  EXPECT_EQ(state_.sprites[1].frame, 0);

  clear_page();
  const std::vector<uint32_t> blank = work_page_copy();
  for (const int16_t frame : std::initializer_list<int16_t>{44, 100, 299, -3}) {
    state_.sprites[2].frame = frame;
    draw_sprite(state_, 2, 0, 0);
    draw_sprite_alpha(state_, 2, 0, 0, 255);
    EXPECT_EQ(work_page_copy(), blank) << "frame " << frame;
  }
  state_.sprites[2].frame = 43;
  draw_sprite(state_, 2, 0, 0);
  EXPECT_EQ(pixel_at(0, 0), 0u) << "frame 43 was never written, so it is empty";
  state_.sprites[2].frame = 0;
  draw_sprite(state_, 2, 0, 0);
  EXPECT_EQ(pixel_at(0, 0), 0x00FF00u);
}

TEST_F(Catalogue, FrameZeroSizeDecidesWhetherASetHasFrames) {
  struct Case {
    const char* name;
    std::string header;
    uint32_t width;
    uint32_t height;
  };
  // A frame-0 file is looked at only for its width and height; bytes it lacks count 0.
  auto sizes = [](uint32_t w, uint32_t h) {
    std::string bytes(18, 'x');
    put_le(bytes, w, 4);
    put_le(bytes, h, 4);
    return bytes;
  };
  const Case cases[] = {
      {"not a BMP but sized", sizes(3, 2), 3, 2},
      {"widest accepted", sizes(kMaxFrameSide, 1), kMaxFrameSide, 1},
      {"too wide", sizes(kMaxFrameSide + 1, 1), 0, 0},
      {"too high", sizes(1, kMaxFrameSide + 1), 0, 0},
      {"product wraps to 0", sizes(0x10000, 0x10000), 0, 0},
      {"huge both ways", sizes(0xFFFFFFFF, 0xFFFFFFFF), 0, 0},
      {"zero height", sizes(5, 0), 0, 0},
      {"cut inside the height", sizes(3, 2).substr(0, 23), 3, 2},
      {"cut inside the width", std::string(18, 'x') + "\x03", 0, 0},
      {"empty file", "", 0, 0},
  };
  for (const Case& test : cases) {
    write_game_file("art\\f0.bmp", test.header);
    SpriteSet set;
    load_sprite_frames(set, "art\\f", 1);
    EXPECT_EQ(set.width, test.width) << test.name;
    EXPECT_EQ(set.height, test.height) << test.name;
    if (test.width == 0) {
      EXPECT_TRUE(set.frames.empty()) << test.name;
      EXPECT_TRUE(set.frame_images.empty()) << test.name;
    } else {
      ASSERT_EQ(set.frame_images.size(), 2u) << test.name;
      EXPECT_EQ(set.frames.size(), 2 * (static_cast<size_t>(test.width) * test.height + 1));
      // Not a BMP: the slots stay zero-filled, which draws nothing.
      EXPECT_EQ(set.frame_images[0][0], 0u) << test.name;
    }
  }
}

// A frame-0 header alone: `width` x `height` at 24 bits, and not one pixel.
std::string bare_header(uint32_t width, uint32_t height) {
  std::string bytes = solid_bmp(1, 1, 0).substr(0, 54);
  std::string sizes;
  put_le(sizes, width, 4);
  put_le(sizes, height, 4);
  return bytes.replace(18, 8, sizes);
}

// What a sprite list can make the game allocate is bounded: a 54-byte frame 0 saying 4096 x 4096
// for a set of 256 frames (17 GB) keeps no frames, and the sets beside it load as ever.
TEST_F(Catalogue, SetsBeyondTheMemoryBudgetKeepNoFrames) {
  write_game_file("data\\sprites.txt", "3\nhuge,256\nship,1\nzero,0\n");
  write_game_file("art\\huge0.bmp", bare_header(4096, 4096));
  write_game_file("art\\zero0.bmp", bare_header(4096, 4096));
  write_game_file("art\\ship0.bmp", solid_bmp(2, 2, 0x00FF00));
  ASSERT_EQ(bare_header(4096, 4096).size(), 54u);
  load_sprites(state_);
  ASSERT_EQ(sprite_count(state_), 3);
  for (const int32_t set : {1, 3}) {
    EXPECT_EQ(state_.sprites[set].frames.capacity(), 0u) << set;
    EXPECT_TRUE(state_.sprites[set].frame_images.empty()) << set;
    EXPECT_EQ(sprite_width(state_, set), 0) << set;
  }
  EXPECT_EQ(sprite_width(state_, 2), 2);
  ASSERT_EQ(state_.sprites[2].frame_images.size(), 1u);
  EXPECT_EQ(state_.sprites[2].frame_images[0][1] & 0xFFFFFFu, 0x00FF00u);
}

TEST_F(Catalogue, BudgetsBoundEachSetAndTheWholeCatalogue) {
  write_game_file("art\\f0.bmp", solid_bmp(10, 10, 0x123456));
  const size_t two_frames = sprite_block_bytes(10, 10, 2);
  EXPECT_EQ(two_frames, (10u * 10u + 1u) * 2u * 4u);
  SpriteSet fits;
  load_sprite_frames(fits, "art\\f", 1, two_frames);
  EXPECT_EQ(fits.frame_images.size(), 2u);
  SpriteSet over;
  load_sprite_frames(over, "art\\f", 1, two_frames - 1);
  EXPECT_TRUE(over.frames.empty() && over.frame_images.empty());
  EXPECT_EQ(over.width, 0u);

  // One frame of the largest size fits a set's budget; the largest set of them exceeds it by far.
  EXPECT_EQ(sprite_block_bytes(kMaxFrameSide, kMaxFrameSide, 1), kSetBudgetBytes);
  EXPECT_GT(sprite_block_bytes(kMaxFrameSide, kMaxFrameSide, 2), kSetBudgetBytes);
  EXPECT_GT(sprite_block_bytes(kMaxFrameSide, kMaxFrameSide, kMaxSpriteFrames), kSetBudgetBytes);
  EXPECT_EQ(sprite_set_budget(0), kSetBudgetBytes);
  EXPECT_EQ(sprite_set_budget(kCatalogueBudgetBytes - kSetBudgetBytes), kSetBudgetBytes);
  EXPECT_EQ(sprite_set_budget(kCatalogueBudgetBytes - 100), 100u);
  EXPECT_EQ(sprite_set_budget(kCatalogueBudgetBytes), 0u);
}

// A frame with a fair share of transparent pixels gets its table of opaque runs, one without
// gets none, and the tables count against the set's budget: a budget that holds the frames
// but not a table loads the frames without it.
TEST_F(Catalogue, FramesWithTransparentRunsGetTablesWithinTheBudget) {
  constexpr uint32_t K = kTransparent;
  write_game_file("art\\r0.bmp", bmp24(6, 2,
                                       {K, 0x102030, 0x102030, 0x102030, 0x102030, K,  //
                                        K, K, 0x405060, 0x405060, 0x405060, 0x405060}));
  write_game_file("art\\r1.bmp", solid_bmp(6, 2, 0x708090));
  SpriteSet set;
  load_sprite_frames(set, "art\\r", 1);
  ASSERT_EQ(set.frame_runs.size(), 2u);
  ASSERT_NE(set.frame_runs[0], nullptr);
  EXPECT_EQ(std::vector<uint16_t>(set.frame_runs[0], set.frame_runs[0] + 6),
            (std::vector<uint16_t>{1, 1, 4, 1, 2, 4}));
  EXPECT_EQ(set.frame_runs[1], nullptr);
  EXPECT_EQ(frame_runs(set, 0), set.frame_runs[0]);
  EXPECT_EQ(frame_runs(set, 2), nullptr);
  EXPECT_EQ(sprite_set_bytes(set), sprite_block_bytes(6, 2, 2) + 6 * sizeof(uint16_t));

  SpriteSet tight;
  load_sprite_frames(tight, "art\\r", 1, sprite_block_bytes(6, 2, 2) + 5 * sizeof(uint16_t));
  EXPECT_EQ(tight.frame_images.size(), 2u);
  EXPECT_TRUE(tight.runs.empty());
  EXPECT_EQ(frame_runs(tight, 0), nullptr);
  EXPECT_EQ(sprite_set_bytes(tight), sprite_block_bytes(6, 2, 2));
}

// ---- Animation ------------------------------------------------------------------------------

GameState animated_state(int16_t last_frame) {
  GameState state;
  SpriteSet set;
  set.last_frame = last_frame;
  std::vector<SpriteSet> sets;
  sets.push_back(std::move(set));
  state.sprites = make_catalogue(std::move(sets));
  return state;
}

TEST(Animation, OneFrameStaysOnFrameZero) {
  // Every clock reading moves on 0.2 s, so each call is past the 0.1 s mark.
  start_platform(0.2);
  GameState state = animated_state(0);
  for (int i = 0; i < 5; ++i) {
    animate_sprites(state);
    EXPECT_EQ(state.sprites[1].frame, 0);
  }
}

TEST(Animation, ThreeFramesCycleOneStepPerCall) {
  start_platform(0.2);
  GameState state = animated_state(2);
  std::vector<int> shown;
  for (int i = 0; i < 7; ++i) {
    animate_sprites(state);
    shown.push_back(state.sprites[1].frame);
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 0, 1, 2, 0, 1}));

  // However long the gap, one call advances one frame.
  state.sprites[1].frame_time = -100000;
  animate_sprites(state);
  EXPECT_EQ(state.sprites[1].frame, 2);
  EXPECT_GT(state.sprites[1].frame_time, 3000.0f);
}

TEST(Animation, ExactlyATenthOfASecondDoesNotAdvance) {
  // The first reading is exactly 0.1 s after frame_time 0; the next one is 1 ns later.
  start_platform(0.000000001, 0.1 - 0.000000001);
  GameState state = animated_state(2);
  state.sprites[1].frame_time = 0;
  animate_sprites(state);
  EXPECT_EQ(state.sprites[1].frame, 0);
  EXPECT_EQ(state.sprites[1].frame_time, 0);
  animate_sprites(state);
  EXPECT_EQ(state.sprites[1].frame, 1);
}

TEST(Animation, PauseKeepsFrameAndElapsedTime) {
  start_platform(0.001);
  GameState state = animated_state(2);
  SpriteSet& set = state.sprites[1];
  set.frame = 1;
  // 0.05 s already spent on frame 1 when the pause begins.
  set.frame_time = static_cast<float>(read_clock() - 0.05);
  flip_sprite_clocks(state);
  // A pause of 20 s of clock readings.
  for (int i = 0; i < 20000; ++i) read_clock();
  flip_sprite_clocks(state);
  EXPECT_NEAR(read_clock() - set.frame_time, 0.05, 0.01);
  animate_sprites(state);
  EXPECT_EQ(set.frame, 1);
  for (int i = 0; i < 60; ++i) read_clock();
  animate_sprites(state);
  EXPECT_EQ(set.frame, 2);
}

// ---- Drawing --------------------------------------------------------------------------------

class Drawing : public testing::Test {
 protected:
  void SetUp() override {
    start_platform();
    open_screen(320, 240, 32, 2, 0);
    std::vector<SpriteSet> sets;
    // A transparent pixel with a non-zero fourth byte, and three plain ones.
    sets.push_back(image_set(2, 2, {{0x123456, 0xAAFF00FF, 0xC8C8C8, 0x00FF00}}));
    state_.sprites = make_catalogue(std::move(sets));
  }

  void fill_page() { fill_box(0, 0, 319, 239, 0x806040); }

  GameState state_;
};

TEST_F(Drawing, AlphaIsClampedToTheBlendRange) {
  fill_page();
  draw_sprite(state_, 1, 10, 20);
  const std::vector<uint32_t> keyed = work_page_copy();
  EXPECT_EQ(pixel_at(10, 20), 0x123456u);
  EXPECT_EQ(pixel_at(11, 20), 0x806040u) << "transparent pixel was drawn";

  fill_page();
  draw_sprite_alpha(state_, 1, 10, 20, 300);
  EXPECT_EQ(work_page_copy(), keyed);

  fill_page();
  const std::vector<uint32_t> untouched = work_page_copy();
  draw_sprite_alpha(state_, 1, 10, 20, -5);
  EXPECT_EQ(work_page_copy(), untouched);

  draw_sprite_alpha(state_, 1, 10, 20, 127);
  EXPECT_NE(pixel_at(10, 20), 0x806040u);
  EXPECT_NE(pixel_at(10, 20), 0x123456u);
  EXPECT_EQ(pixel_at(11, 20), 0x806040u);
}

TEST_F(Drawing, SetsOutsideTheCatalogueDrawNothing) {
  fill_page();
  const std::vector<uint32_t> untouched = work_page_copy();
  for (const int32_t set : {-1, 0, 2, 36, INT32_MIN, INT32_MAX}) {
    draw_sprite(state_, set, 0, 0);
    draw_sprite_alpha(state_, set, 0, 0, 255);
  }
  EXPECT_EQ(work_page_copy(), untouched);

  free_sprites(state_);
  draw_sprite(state_, 1, 0, 0);
  EXPECT_EQ(work_page_copy(), untouched);
}

// A loaded set draws the same pages with its tables of opaque runs as without them, keyed and
// blended, wholly on the page and past its edges.
TEST_F(Drawing, TablesOfOpaqueRunsLeaveTheSamePages) {
  ScratchWorkingDir scratch;
  constexpr uint32_t K = kTransparent;
  write_game_file("art\\r0.bmp", bmp24(6, 2,
                                       {K, 0x102030, 0x102030, 0x102030, 0x102030, K,  //
                                        K, K, 0x405060, 0x405060, 0x405060, 0x405060}));
  std::vector<SpriteSet> sets(1);
  load_sprite_frames(sets[0], "art\\r", 0);
  ASSERT_NE(frame_runs(sets[0], 0), nullptr);
  state_.sprites = make_catalogue(std::move(sets));
  const auto draw_all = [this] {
    fill_page();
    for (const auto& [x, y] : {std::pair{10, 20}, {-2, 5}, {317, 239}, {40, -1}}) {
      draw_sprite(state_, 1, x, y);
      draw_sprite_alpha(state_, 1, x + 3, y + 1, 100);
    }
    return work_page_copy();
  };
  const std::vector<uint32_t> with_tables = draw_all();
  EXPECT_EQ(pixel_at(11, 20), 0x102030u);
  EXPECT_EQ(pixel_at(10, 20), 0x806040u);
  state_.sprites[1].frame_runs.clear();
  EXPECT_EQ(draw_all(), with_tables);
}

TEST_F(Drawing, PartlyOffThePageShowsTheInsidePart) {
  fill_page();
  draw_sprite(state_, 1, -1, -1);
  EXPECT_EQ(pixel_at(0, 0), 0x00FF00u);
  draw_sprite(state_, 1, 319, 239);
  EXPECT_EQ(pixel_at(319, 239), 0x123456u);
}

}  // namespace
