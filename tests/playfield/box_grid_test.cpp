// The collision grid answers every query exactly as testing every box would: the first box
// that overlaps, all of them in slot order, and "misses" only where none overlaps. Random
// scenes of small boxes with a few huge ones, of no size and of negative size, looked up both
// without a grid (few queries) and through one (many).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "playfield/box_grid.h"
#include "playfield/boxes.h"

namespace {

Box random_box(std::mt19937& random) {
  const auto in = [&](int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(random);
  };
  const int32_t kind = in(0, 19);
  if (kind == 0) return {in(-500, 3000), in(-500, 2500), in(2000, 4000), in(1500, 3000)};
  if (kind == 1) return {in(0, 3000), in(0, 2400), 0, in(-60, 60)};
  if (kind == 2) return {in(0, 3000), in(0, 2400), in(-60, 0), in(-60, 0)};
  return {in(0, 3000), in(0, 2400), in(10, 160), in(10, 120)};
}

TEST(BoxGrid, AnswersAsTestingEveryBoxWould) {
  std::mt19937 random(24);
  for (const int64_t queries : {int64_t{1}, int64_t{1000}}) {
    for (int scene = 0; scene < 40; ++scene) {
      BoxGrid grid;
      std::vector<Box> boxes(static_cast<size_t>(1 + scene * 3));
      for (size_t i = 0; i < boxes.size(); ++i) {
        boxes[i] = random_box(random);
        grid.add(boxes[i], static_cast<int32_t>(i) + 1);
      }
      grid.build(queries);
      std::vector<int32_t> found;
      for (int q = 0; q < 200; ++q) {
        const Box query = random_box(random);
        std::vector<int32_t> expected;
        for (size_t i = 0; i < boxes.size(); ++i) {
          if (boxes_overlap(query, boxes[i])) expected.push_back(static_cast<int32_t>(i));
        }
        // Taking only even slots shows `first` skips what `take` refuses.
        int32_t first_even = -1;
        for (const int32_t i : expected) {
          if (grid.entry(i).slot % 2 == 0) {
            first_even = i;
            break;
          }
        }
        grid.all(query, found);
        EXPECT_EQ(found, expected) << "scene " << scene << " query " << q;
        EXPECT_EQ(grid.first(query, [](const BoxGrid::Entry& e) { return e.slot % 2 == 0; }),
                  first_even);
        EXPECT_TRUE(!grid.misses(query) || expected.empty()) << "scene " << scene << " query " << q;
      }
    }
  }
}

TEST(BoxGrid, EmptyGridMeetsNothing) {
  BoxGrid grid;
  grid.build(1000);
  std::vector<int32_t> found{7};
  const Box query{0, 0, 100, 100};
  EXPECT_TRUE(grid.misses(query));
  EXPECT_EQ(grid.first(query, [](const BoxGrid::Entry&) { return true; }), -1);
  grid.all(query, found);
  EXPECT_TRUE(found.empty());
}

}  // namespace
