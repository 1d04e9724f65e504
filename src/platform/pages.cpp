// The software pages every platform draws into, and the drawing operations that need nothing
// but the pages: clearing, boxes and single pixels. Backends open and flip them; the SDL side
// only uploads the visible one.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/blit/blit_paths.h"
#include "platform/internal/page_view.h"
#include "platform/internal/pages.h"
#include "platform/platform.h"

#if ZORBLAX_X86_BLITS
#include <emmintrin.h>
#endif

namespace {

struct PageStore {
  std::vector<std::vector<uint32_t>> pages;
  int width = 0;
  int height = 0;
  int work = 0;
  int visible = 0;
};

PageStore store;

void note_work_page() {
  current_work_page = {work_pixels(), store.width, store.height};
}

}  // namespace

void reset_pages(int width, int height, int count) {
  // A page of no pixels is no page at all: it keeps every later draw a plain no-op.
  if (width <= 0 || height <= 0 || count <= 0) width = height = count = 0;
  store.pages.assign(static_cast<size_t>(count),
                     std::vector<uint32_t>(static_cast<size_t>(width) * height, 0u));
  store.width = width;
  store.height = height;
  store.work = 0;
  store.visible = 0;
  note_work_page();
}

void select_pages(int work, int visible) {
  if (work >= 0 && work < page_count()) store.work = work;
  if (visible >= 0 && visible < page_count()) store.visible = visible;
  note_work_page();
}

int page_width() {
  return store.width;
}
int page_height() {
  return store.height;
}
int page_count() {
  return static_cast<int>(store.pages.size());
}
int work_page() {
  return store.work;
}
int visible_page() {
  return store.visible;
}

const uint32_t* page_pixels(int page) {
  if (page < 0 || page >= page_count()) return nullptr;
  return store.pages[static_cast<size_t>(page)].data();
}

uint32_t* work_pixels() {
  if (store.pages.empty()) return nullptr;
  return store.pages[static_cast<size_t>(store.work)].data();
}

// The play loop clears its page with a black box every frame, so filling is on the hot path:
// black goes through memset, other colours on x86-64 through 16-byte stores (GCC does not
// vectorise std::fill at -O2 there) and elsewhere through a plain loop. The same choice as the
// blits', so a portable build is portable through and through.
void fill_words(uint32_t* words, size_t count, uint32_t colour) {
  if (colour == 0) {
    std::memset(words, 0, count * sizeof(uint32_t));
    return;
  }
  size_t i = 0;
#if ZORBLAX_X86_BLITS
  const __m128i four = _mm_set1_epi32(static_cast<int>(colour));
  for (; i + 4 <= count; i += 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(words + i), four);
  }
#endif
  for (; i < count; ++i) words[i] = colour;
}

void clear_page() {
  if (uint32_t* pixels = work_pixels()) {
    fill_words(pixels, static_cast<size_t>(store.width) * store.height, 0u);
  }
}

// Corners given the wrong way round describe no pixel (x1 <= x <= x2 holds for none), so they
// fill nothing rather than the box between them.
void fill_box(int x1, int y1, int x2, int y2, uint32_t colour) {
  uint32_t* pixels = work_pixels();
  if (!pixels || x1 > x2 || y1 > y2) return;
  const int left = std::max(x1, 0);
  const int top = std::max(y1, 0);
  const int right = std::min(x2, store.width - 1);
  const int bottom = std::min(y2, store.height - 1);
  if (left > right || top > bottom) return;
  const int columns = right - left + 1;
  const size_t width = static_cast<size_t>(columns);
  uint32_t* first = pixels + static_cast<size_t>(top) * store.width + left;
  if (width == static_cast<size_t>(store.width)) {
    // Whole rows lie end to end: one run.
    fill_words(first, width * static_cast<size_t>(bottom - top + 1), colour);
    return;
  }
  for (int y = top; y <= bottom; ++y) {
    fill_words(first + static_cast<size_t>(y - top) * store.width, width, colour);
  }
}

void put_pixel(int x, int y, uint32_t colour) {
  uint32_t* pixels = work_pixels();
  if (!pixels || x < 0 || y < 0 || x >= store.width || y >= store.height) return;
  pixels[static_cast<size_t>(y) * store.width + x] = colour;
}
