// The one rectangle test of the game: boxes given by top-left corner and size overlap only
// when they share at least two units on each axis, so boxes that merely touch do not.
#pragma once

#include <cstdint>

constexpr bool boxes_overlap(int32_t x1, int32_t y1, int32_t w1, int32_t h1, int32_t x2, int32_t y2,
                             int32_t w2, int32_t h2) {
  // In 64 bits so that far-off positions cannot overflow the sums.
  const int64_t ax = x1, ay = y1, bx = x2, by = y2;
  return ax < bx + w2 - 1 && ax + w1 - 1 > bx && ay < by + h2 - 1 && ay + h1 - 1 > by;
}

// A collision box in tenths of a pixel: a thing's top-left corner and its sprite's size.
struct Box {
  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;
};

constexpr bool boxes_overlap(const Box& a, const Box& b) {
  return boxes_overlap(a.x, a.y, a.w, a.h, b.x, b.y, b.w, b.h);
}
