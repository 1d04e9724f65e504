// The two image draws of the game: clipping to the work page and choosing, once per run, the
// widest instruction set the processor has. The plain loops here are the reference every
// faster path must match pixel for pixel, and the whole draw of processors without one.
#include <algorithm>
#include <cstddef>

#include "platform/blit/blit_paths.h"
#include "platform/internal/page_view.h"
#include "platform/platform.h"

namespace {

// The draws with a table of opaque runs, chosen as the others are.
struct RunDraws {
  void (*keyed)(const uint32_t* image, const uint16_t* runs, int x, int y);
  void (*blended)(const uint32_t* image, const uint16_t* runs, int x, int y, int alpha);
};

#if ZORBLAX_X86_BLITS
// All start at a chooser that settles the draw on the first call: a constant start value
// cannot be caught uninitialised by a draw made while other files are still being set up.
void choose_keyed(const uint32_t* image, int x, int y);
void choose_blended(const uint32_t* image, int x, int y, int alpha);
void choose_keyed_runs(const uint32_t* image, const uint16_t* runs, int x, int y);
void choose_blended_runs(const uint32_t* image, const uint16_t* runs, int x, int y, int alpha);
BlitDraws current_draws{choose_keyed, choose_blended};
RunDraws run_draws{choose_keyed_runs, choose_blended_runs};

BlitDraws chosen_draws() {
  if (cpu_has_avx512()) return {draw_keyed_avx512, draw_blended_avx512};
  if (cpu_has_avx2()) return {draw_keyed_avx2, draw_blended_avx2};
  return {draw_keyed_sse2, draw_blended_sse2};
}

template <void (*Draw)(const uint32_t*, int, int)>
void keyed_without_runs(const uint32_t* image, const uint16_t*, int x, int y) {
  Draw(image, x, y);
}

template <void (*Draw)(const uint32_t*, int, int, int)>
void blended_without_runs(const uint32_t* image, const uint16_t*, int x, int y, int alpha) {
  Draw(image, x, y, alpha);
}

RunDraws chosen_run_draws() {
  if (cpu_has_avx512()) {
    return {keyed_without_runs<draw_keyed_avx512>, blended_without_runs<draw_blended_avx512>};
  }
  if (cpu_has_avx2()) {
    return {keyed_without_runs<draw_keyed_avx2>, blended_without_runs<draw_blended_avx2>};
  }
  return {draw_keyed_runs_sse2, draw_blended_runs_sse2};
}

void choose_keyed(const uint32_t* image, int x, int y) {
  current_draws.keyed = chosen_draws().keyed;
  current_draws.keyed(image, x, y);
}

void choose_blended(const uint32_t* image, int x, int y, int alpha) {
  current_draws.blended = chosen_draws().blended;
  current_draws.blended(image, x, y, alpha);
}

void choose_keyed_runs(const uint32_t* image, const uint16_t* runs, int x, int y) {
  run_draws.keyed = chosen_run_draws().keyed;
  run_draws.keyed(image, runs, x, y);
}

void choose_blended_runs(const uint32_t* image, const uint16_t* runs, int x, int y, int alpha) {
  run_draws.blended = chosen_run_draws().blended;
  run_draws.blended(image, runs, x, y, alpha);
}

// Whether swapped-in draws are this processor's own, put back, rather than a recorder's.
bool own_keyed(BlitDraws draws) {
  return draws.keyed == choose_keyed || draws.keyed == chosen_draws().keyed;
}
bool own_blended(BlitDraws draws) {
  return draws.blended == choose_blended || draws.blended == chosen_draws().blended;
}
#else
BlitDraws current_draws{draw_keyed_plain, draw_blended_plain};
const RunDraws run_draws{draw_keyed_runs_plain, draw_blended_runs_plain};

bool own_keyed(BlitDraws draws) {
  return draws.keyed == draw_keyed_plain;
}
bool own_blended(BlitDraws draws) {
  return draws.blended == draw_blended_plain;
}
#endif

// While other draws are swapped in, the run draws send their calls there too, so that whoever
// swapped them sees every draw.
bool keyed_is_own = true;
bool blended_is_own = true;

}  // namespace

// Counted first, so that an image the table would not help costs no allocation. Under a
// quarter of the pixels transparent, or runs under four pixels long on average, the plain
// rows draw faster than a walk of the runs. The table then takes at most the height plus half
// the opaque pixels in 16-bit words: a quarter of the image's own size and one word a row.
bool find_opaque_runs(const uint32_t* image, std::vector<uint16_t>& runs) {
  runs.clear();
  if (!image) return false;
  const size_t width = image_width(image);
  const size_t height = image_height(image);
  if (width == 0 || height == 0) return false;
  const uint32_t* pixels = image + 1;
  const auto opaque = [pixels](size_t i) { return (pixels[i] & 0xFFFFFFu) != kTransparent; };
  size_t opaque_pixels = 0;
  size_t run_count = 0;
  for (size_t row = 0; row < height; ++row) {
    bool inside = false;
    for (size_t i = row * width; i < (row + 1) * width; ++i) {
      const bool here = opaque(i);
      opaque_pixels += here;
      run_count += here && !inside;
      inside = here;
    }
  }
  if (opaque_pixels * 4 > width * height * 3 || run_count * 4 > opaque_pixels) return false;
  runs.reserve(height + 2 * run_count);
  for (size_t row = 0; row < height; ++row) {
    const size_t count_at = runs.size();
    runs.push_back(0);
    for (size_t column = 0; column < width;) {
      if (!opaque(row * width + column)) {
        ++column;
        continue;
      }
      const size_t start = column;
      while (column < width && opaque(row * width + column)) ++column;
      runs.push_back(static_cast<uint16_t>(start));
      runs.push_back(static_cast<uint16_t>(column - start));
      ++runs[count_at];
    }
  }
  return true;
}

// Sums are taken in 64 bits so that positions near the ends of int cannot wrap around into
// the page.
bool clip_to_page(const uint32_t* image, int x, int y, const PageView& page, BlitSpan& span) {
  if (!image || !page.pixels) return false;
  const long long width = image_width(image);
  const long long height = image_height(image);
  const long long left = std::max<long long>(x, 0);
  const long long top = std::max<long long>(y, 0);
  const long long right = std::min<long long>(x + width, page.width);
  const long long bottom = std::min<long long>(y + height, page.height);
  if (left >= right || top >= bottom) return false;
  span.dst = page.pixels + top * page.width + left;
  span.dst_pitch = page.width;
  span.src = image + 1 + (top - y) * width + (left - x);
  span.src_pitch = static_cast<int>(width);
  span.width = static_cast<int>(right - left);
  span.height = static_cast<int>(bottom - top);
  return true;
}

namespace {

// The span's fields are copied first: the page stores could otherwise alias them, and the
// compiler would load them again on every row.
template <typename Row>
[[gnu::always_inline]] inline void each_row(const BlitSpan& span, Row row) {
  uint32_t* dst = span.dst;
  const uint32_t* src = span.src;
  const ptrdiff_t dst_pitch = span.dst_pitch;
  const ptrdiff_t src_pitch = span.src_pitch;
  for (int rows = span.height; rows > 0; --rows) {
    row(dst, src);
    dst += dst_pitch;
    src += src_pitch;
  }
}

[[gnu::always_inline]] inline void keyed_rect(const BlitSpan& span) {
  const int width = span.width;
  each_row(span, [width](uint32_t* dst, const uint32_t* src) { keyed_row(dst, src, width); });
}

// Sprites under four pixels wide get a row of a width known to the compiler, and their span
// in registers: for the commonest blended draw, the 3 x 3 spark, the setup of the wide rows
// and a span in memory would cost about as much as its nine pixels.
template <int Width>
[[gnu::noinline]] void blended_narrow(uint32_t* dst, ptrdiff_t dst_pitch, const uint32_t* src,
                                      ptrdiff_t src_pitch, int height, uint32_t alpha) {
  for (; height > 0; --height) {
    blended_narrow_row<Width>(dst, src, alpha);
    dst += dst_pitch;
    src += src_pitch;
  }
}

// Taken by value, so that the narrow draws' span stays in registers.
[[gnu::noinline]] void blended_wide(const BlitSpan span, uint32_t alpha) {
  const int width = span.width;
  each_row(span, [width, alpha](uint32_t* dst, const uint32_t* src) {
    blended_row(dst, src, width, alpha);
  });
}

[[gnu::always_inline]] inline void blended_rect(const BlitSpan& span, int alpha) {
  const auto weight = static_cast<uint32_t>(alpha);
  switch (span.width) {
    case 1:
      return blended_narrow<1>(span.dst, span.dst_pitch, span.src, span.src_pitch, span.height,
                               weight);
    case 2:
      return blended_narrow<2>(span.dst, span.dst_pitch, span.src, span.src_pitch, span.height,
                               weight);
    case 3:
      return blended_narrow<3>(span.dst, span.dst_pitch, span.src, span.src_pitch, span.height,
                               weight);
    default:
      return blended_wide(span, weight);
  }
}

}  // namespace

void blit_keyed_scalar(const BlitSpan& span) {
  keyed_rect(span);
}

void blit_blended_scalar(const BlitSpan& span, int alpha) {
  blended_rect(span, alpha);
}

// The same cut as the vector draws: a sprite wholly on the page skips clip_to_page.
void draw_keyed_plain(const uint32_t* image, int x, int y) {
  BlitSpan span;
  switch (cover(image, x, y, current_work_page, span)) {
    case Cover::nothing:
      return;
    case Cover::cut:
      if (clip_to_page(image, x, y, current_work_page, span)) keyed_rect(span);
      return;
    case Cover::whole:
      return keyed_rect(span);
  }
}

namespace {

// The clip, out of the way of the sprites wholly on the page, whose span then stays in
// registers.
[[gnu::noinline]] void blended_cut(const uint32_t* image, int x, int y, int alpha) {
  BlitSpan span;
  if (clip_to_page(image, x, y, current_work_page, span)) blended_rect(span, alpha);
}

}  // namespace

void draw_blended_plain(const uint32_t* image, int x, int y, int alpha) {
  if (alpha <= 0) return;
  if (alpha >= 255) return draw_keyed_plain(image, x, y);
  BlitSpan span;
  switch (cover(image, x, y, current_work_page, span)) {
    case Cover::nothing:
      return;
    case Cover::cut:
      return blended_cut(image, x, y, alpha);
    case Cover::whole:
      return blended_rect(span, alpha);
  }
}

void draw_keyed_runs_plain(const uint32_t* image, const uint16_t* runs, int x, int y) {
  BlitSpan span;
  switch (cover(image, x, y, current_work_page, span)) {
    case Cover::nothing:
      return;
    case Cover::cut:
      return draw_keyed_plain(image, x, y);
    case Cover::whole:
      return walk_runs(span, runs, keyed_run);
  }
}

void draw_blended_runs_plain(const uint32_t* image, const uint16_t* runs, int x, int y, int alpha) {
  if (alpha <= 0) return;
  if (alpha >= 255) return draw_keyed_runs_plain(image, runs, x, y);
  BlitSpan span;
  switch (cover(image, x, y, current_work_page, span)) {
    case Cover::nothing:
      return;
    case Cover::cut:
      return draw_blended_plain(image, x, y, alpha);
    case Cover::whole: {
      // The plain row selects per pixel in any case, so both kinds of row take it.
      const auto weight = static_cast<uint32_t>(alpha);
      const auto row = [weight](uint32_t* dst, const uint32_t* src, int count) {
        blended_row(dst, src, count, weight);
      };
      return walk_trimmed_rows(span, runs, row, row);
    }
  }
}

void blit_keyed(const uint32_t* image, int x, int y) {
  current_draws.keyed(image, x, y);
}

void blit_blended(const uint32_t* image, int x, int y, int alpha) {
  current_draws.blended(image, x, y, alpha);
}

void blit_keyed_runs(const uint32_t* image, const uint16_t* runs, int x, int y) {
  if (!runs || !keyed_is_own) return current_draws.keyed(image, x, y);
  run_draws.keyed(image, runs, x, y);
}

void blit_blended_runs(const uint32_t* image, const uint16_t* runs, int x, int y, int alpha) {
  if (!runs || !blended_is_own) return current_draws.blended(image, x, y, alpha);
  run_draws.blended(image, runs, x, y, alpha);
}

BlitDraws swap_blit_draws(BlitDraws draws) {
  const BlitDraws previous = current_draws;
  current_draws = draws;
  keyed_is_own = own_keyed(draws);
  blended_is_own = own_blended(draws);
  return previous;
}
