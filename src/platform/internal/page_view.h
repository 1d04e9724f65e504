// What the blitters need of the work page, in one call: the shared page store lives in
// pages.cpp and the drawing operations in their own files.
#pragma once

#include <cstdint>

struct PageView {
  uint32_t* pixels = nullptr;  // nullptr while no screen is open
  int width = 0;
  int height = 0;
};

// Kept current by pages.cpp whenever pages are made or selected, so a blit of a tiny sprite
// pays one load for it rather than a call.
inline PageView current_work_page;
