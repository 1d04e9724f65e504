// The two image draws of the game: clipping to the work page and choosing, once per run, the
// widest instruction set the processor has. The plain loops here are the reference every
// faster path must match pixel for pixel.
#include <algorithm>

#include "platform/blit_paths.h"
#include "platform/page_view.h"
#include "platform/platform.h"

namespace {

using KeyedPath = void (*)(const BlitSpan&);
using BlendedPath = void (*)(const BlitSpan&, int);

// Both start at a chooser that settles the path on the first draw: a constant start value
// cannot be caught uninitialised by a draw made while other files are still being set up.
void choose_keyed(const BlitSpan& span);
void choose_blended(const BlitSpan& span, int alpha);
KeyedPath keyed_path = choose_keyed;
BlendedPath blended_path = choose_blended;

void choose_keyed(const BlitSpan& span) {
  keyed_path = cpu_has_avx2() ? blit_keyed_avx2 : blit_keyed_sse2;
  keyed_path(span);
}

void choose_blended(const BlitSpan& span, int alpha) {
  blended_path = cpu_has_avx2() ? blit_blended_avx2 : blit_blended_sse2;
  blended_path(span, alpha);
}

// Cuts the image to the part that lands on the work page. Sums are taken in 64 bits so that
// positions near the ends of int cannot wrap around into the page.
bool clip_to_page(const uint32_t* image, int x, int y, BlitSpan& span) {
  if (!image) return false;
  const PageView page = current_work_page;
  if (!page.pixels) return false;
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

}  // namespace

void blit_keyed_scalar(const BlitSpan& span) {
  uint32_t* dst = span.dst;
  const uint32_t* src = span.src;
  for (int row = 0; row < span.height; ++row) {
    keyed_row(dst, src, span.width);
    dst += span.dst_pitch;
    src += span.src_pitch;
  }
}

void blit_blended_scalar(const BlitSpan& span, int alpha) {
  uint32_t* dst = span.dst;
  const uint32_t* src = span.src;
  const auto weight = static_cast<uint32_t>(alpha);
  for (int row = 0; row < span.height; ++row) {
    blended_row(dst, src, span.width, weight);
    dst += span.dst_pitch;
    src += span.src_pitch;
  }
}

// Sprites under four pixels wide gain nothing from vectors; drawing them here saves the
// indirect call, which is most of their cost.
void blit_keyed(const uint32_t* image, int x, int y) {
  BlitSpan span;
  if (!clip_to_page(image, x, y, span)) return;
  if (span.width >= 4) return keyed_path(span);
  blit_keyed_scalar(span);
}

void blit_blended(const uint32_t* image, int x, int y, int alpha) {
  alpha = std::clamp(alpha, 0, 255);
  if (alpha == 0) return;
  if (alpha == 255) return blit_keyed(image, x, y);
  BlitSpan span;
  if (!clip_to_page(image, x, y, span)) return;
  if (span.width >= 4) return blended_path(span, alpha);
  blit_blended_scalar(span, alpha);
}
