// The software pages and the simple draws on them: which pixels a box, a point or a clear
// touch, and that nothing lands outside the page whatever the coordinates.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "platform/internal/pages.h"
#include "platform/platform.h"

namespace {

constexpr int kWidth = 7;
constexpr int kHeight = 5;
constexpr size_t kPixels = size_t{kWidth} * kHeight;
constexpr uint32_t kBackground = 0x11223344u;

class PagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_pages(kWidth, kHeight, 2);
    fill_box(INT_MIN, INT_MIN, INT_MAX, INT_MAX, kBackground);
  }
  static std::vector<uint32_t> work() { return {work_pixels(), work_pixels() + kPixels}; }
};

TEST_F(PagesTest, ResetGivesBlackPagesWithPageZeroSelected) {
  reset_pages(4, 3, 2);
  EXPECT_EQ(page_width(), 4);
  EXPECT_EQ(page_height(), 3);
  EXPECT_EQ(page_count(), 2);
  EXPECT_EQ(work_page(), 0);
  EXPECT_EQ(visible_page(), 0);
  for (int page = 0; page < 2; ++page) {
    for (int i = 0; i < 12; ++i) EXPECT_EQ(page_pixels(page)[i], 0u);
  }
  EXPECT_EQ(page_pixels(2), nullptr);
  EXPECT_EQ(page_pixels(-1), nullptr);
}

TEST_F(PagesTest, SelectPagesIgnoresIndicesOutsideThePages) {
  select_pages(1, 0);
  EXPECT_EQ(work_pixels(), page_pixels(1));
  select_pages(2, -1);
  EXPECT_EQ(work_page(), 1);
  EXPECT_EQ(visible_page(), 0);
  put_pixel(0, 0, 5);
  EXPECT_EQ(page_pixels(1)[0], 5u);
  EXPECT_EQ(page_pixels(0)[0], kBackground);
}

TEST_F(PagesTest, ClearBlackensOnlyTheWorkPage) {
  select_pages(1, 0);
  fill_box(0, 0, kWidth - 1, kHeight - 1, 9);
  clear_page();
  for (int i = 0; i < kWidth * kHeight; ++i) {
    EXPECT_EQ(page_pixels(1)[i], 0u);
    EXPECT_EQ(page_pixels(0)[i], kBackground);
  }
}

TEST_F(PagesTest, DrawsWithoutPagesDoNothing) {
  reset_pages(0, 0, 0);
  EXPECT_EQ(work_pixels(), nullptr);
  clear_page();
  fill_box(0, 0, 5, 5, 1);
  put_pixel(0, 0, 1);
  const uint32_t image[] = {image_header(1, 1), 0x123456u};
  blit_keyed(image, 0, 0);
  blit_blended(image, 0, 0, 100);
}

struct BoxCase {
  int x1, y1, x2, y2;
};

// Every case is checked against the box's own definition, pixel by pixel over the page:
// x1 <= x <= x2 and y1 <= y <= y2.
TEST_F(PagesTest, FillBoxFillsExactlyTheInclusiveBoxInsideThePage) {
  const BoxCase cases[] = {
      {1, 1, 3, 2},    // both corners included
      {2, 2, 2, 2},    // a single pixel
      {-4, -3, 1, 1},  // clipped left and top
      {5, 3, 40, 90},  // clipped right and bottom
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
      {3, 1, 1, 2},  // swapped x: no pixel has 3 <= x <= 1
      {1, 3, 2, 1},  // swapped y
      {INT_MAX, 0, INT_MIN, 4},
      {7, 0, 9, 4},    // wholly right
      {-3, 0, -1, 4},  // wholly left
      {0, -9, 6, -1},  // wholly above
      {0, 5, 6, 8},    // wholly below
  };
  for (const BoxCase& box : cases) {
    SetUp();
    fill_box(box.x1, box.y1, box.x2, box.y2, 0xABCDEFu);
    const std::vector<uint32_t> page = work();
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const bool inside = box.x1 <= x && x <= box.x2 && box.y1 <= y && y <= box.y2;
        EXPECT_EQ(page[y * kWidth + x], inside ? 0xABCDEFu : kBackground)
            << "box " << box.x1 << "," << box.y1 << " - " << box.x2 << "," << box.y2 << " at " << x
            << "," << y;
      }
    }
  }
}

TEST_F(PagesTest, PutPixelSetsInsideAndLeavesOutsidePointsOut) {
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{
           {-1, 0}, {kWidth, 0}, {0, -1}, {0, kHeight}, {INT_MIN, INT_MAX}}) {
    put_pixel(x, y, 1);
  }
  EXPECT_EQ(work(), std::vector<uint32_t>(kPixels, kBackground));
  put_pixel(kWidth - 1, kHeight - 1, 0xFF123456u);
  put_pixel(0, 0, 7);
  EXPECT_EQ(work().back(), 0xFF123456u);
  EXPECT_EQ(work().front(), 7u);
}

TEST(HostPath, TurnsBackslashesIntoSlashesAndStaysRelative) {
  EXPECT_EQ(host_path("art\\ship0.bmp"), "art/ship0.bmp");
  EXPECT_EQ(host_path("data\\sprites.txt"), "data/sprites.txt");
  EXPECT_EQ(host_path("a\\\\b c \\d"), "a//b c /d");
  EXPECT_EQ(host_path("plain.txt"), "plain.txt");
  EXPECT_EQ(host_path(""), "");
}

}  // namespace
