// The two image draws of the game: clipping to the work page and choosing, once per run, the
// widest instruction set the processor has. The plain loops here are the reference every
// faster path must match pixel for pixel, and the whole draw of processors without one.
#include <algorithm>
#include <cstddef>

#include "platform/internal/blit_paths.h"
#include "platform/internal/page_view.h"
#include "platform/platform.h"

namespace {

#if ZORBLAX_X86_BLITS
// Both start at a chooser that settles the draw on the first call: a constant start value
// cannot be caught uninitialised by a draw made while other files are still being set up.
void choose_keyed(const uint32_t* image, int x, int y);
void choose_blended(const uint32_t* image, int x, int y, int alpha);
BlitDraws current_draws{choose_keyed, choose_blended};

void choose_keyed(const uint32_t* image, int x, int y) {
  current_draws.keyed = cpu_has_avx512() ? draw_keyed_avx512
                        : cpu_has_avx2() ? draw_keyed_avx2
                                         : draw_keyed_sse2;
  current_draws.keyed(image, x, y);
}

void choose_blended(const uint32_t* image, int x, int y, int alpha) {
  current_draws.blended = cpu_has_avx512() ? draw_blended_avx512
                          : cpu_has_avx2() ? draw_blended_avx2
                                           : draw_blended_sse2;
  current_draws.blended(image, x, y, alpha);
}
#else
BlitDraws current_draws{draw_keyed_plain, draw_blended_plain};
#endif

}  // namespace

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

// The span's fields are copied first: the page stores could otherwise alias them, and the
// compiler would load them again on every row.
void blit_keyed_scalar(const BlitSpan& span) {
  uint32_t* dst = span.dst;
  const uint32_t* src = span.src;
  const ptrdiff_t dst_pitch = span.dst_pitch;
  const ptrdiff_t src_pitch = span.src_pitch;
  const int width = span.width;
  for (int rows = span.height; rows > 0; --rows) {
    keyed_row(dst, src, width);
    dst += dst_pitch;
    src += src_pitch;
  }
}

namespace {

// Sprites under four pixels wide, pixel by pixel, with a row of a width known to the compiler,
// which keeps the setup of the wide rows' vector loops out of the commonest blended draw.
template <int Width>
[[gnu::noinline]] void blended_narrow(const BlitSpan& span, uint32_t alpha) {
  uint32_t* dst = span.dst;
  const uint32_t* src = span.src;
  const ptrdiff_t dst_pitch = span.dst_pitch;
  const ptrdiff_t src_pitch = span.src_pitch;
  for (int rows = span.height; rows > 0; --rows) {
    for (int i = 0; i < Width; ++i) dst[i] = blended_or_page(dst[i], src[i], alpha);
    dst += dst_pitch;
    src += src_pitch;
  }
}

}  // namespace

void blit_blended_scalar(const BlitSpan& span, int alpha) {
  const auto weight = static_cast<uint32_t>(alpha);
  switch (span.width) {
    case 1:
      return blended_narrow<1>(span, weight);
    case 2:
      return blended_narrow<2>(span, weight);
    case 3:
      return blended_narrow<3>(span, weight);
    default:
      break;
  }
  uint32_t* dst = span.dst;
  const uint32_t* src = span.src;
  const ptrdiff_t dst_pitch = span.dst_pitch;
  const ptrdiff_t src_pitch = span.src_pitch;
  const int width = span.width;
  for (int rows = span.height; rows > 0; --rows) {
    blended_row(dst, src, width, weight);
    dst += dst_pitch;
    src += src_pitch;
  }
}

// The same cut as the vector draws: a sprite wholly on the page skips clip_to_page.
void draw_keyed_plain(const uint32_t* image, int x, int y) {
  BlitSpan span;
  switch (cover(image, x, y, current_work_page, span)) {
    case Cover::nothing:
      return;
    case Cover::cut:
      if (clip_to_page(image, x, y, current_work_page, span)) blit_keyed_scalar(span);
      return;
    case Cover::whole:
      return blit_keyed_scalar(span);
  }
}

void draw_blended_plain(const uint32_t* image, int x, int y, int alpha) {
  if (alpha <= 0) return;
  if (alpha >= 255) return draw_keyed_plain(image, x, y);
  BlitSpan span;
  switch (cover(image, x, y, current_work_page, span)) {
    case Cover::nothing:
      return;
    case Cover::cut:
      if (clip_to_page(image, x, y, current_work_page, span)) blit_blended_scalar(span, alpha);
      return;
    case Cover::whole:
      return blit_blended_scalar(span, alpha);
  }
}

void blit_keyed(const uint32_t* image, int x, int y) {
  current_draws.keyed(image, x, y);
}

void blit_blended(const uint32_t* image, int x, int y, int alpha) {
  current_draws.blended(image, x, y, alpha);
}

BlitDraws swap_blit_draws(BlitDraws draws) {
  const BlitDraws previous = current_draws;
  current_draws = draws;
  return previous;
}
