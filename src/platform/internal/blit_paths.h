// The inner loops of the two blits, one set per instruction set, behind the clipped draw
// operations of platform.h. They are visible here so tests can hold every path to the plain
// one and the benchmark can time each on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/internal/page_view.h"
#include "platform/platform.h"

// The vector paths are written for x86-64 alone; every other processor (and a build made with
// ZORBLAX_PORTABLE_BLITS, which is how the plain draws are tried and timed on x86-64) draws
// with the plain loops. This is the one place that decides.
#if (defined(__x86_64__) || defined(_M_X64)) && !defined(ZORBLAX_PORTABLE_BLITS)
#define ZORBLAX_X86_BLITS 1
#else
#define ZORBLAX_X86_BLITS 0
#endif

// An already clipped rectangle: `width` x `height` pixels from `src` onto `dst`, each moving
// on by its own pitch (in pixels) from row to row. Width and height are at least 1.
struct BlitSpan {
  uint32_t* dst;
  int dst_pitch;
  const uint32_t* src;
  int src_pitch;
  int width;
  int height;
};

// One channel mix of the blend, out = page + floor((image - page) * (alpha + 1) / 256). The
// vector paths take it as a sum of two non-negative products: page * 256 + (image - page) *
// (alpha + 1) equals page * (255 - alpha) + image * (alpha + 1), which lies in 0..65280 and so
// fits a 16-bit lane.
//
// Here it is taken as written, with one multiply for red and blue together and one for green,
// in wrapping 32-bit arithmetic. The difference of red and blue, times the weight, is
// R * 65536 + B for the two signed products R and B; shifted down 8 it is floor(R / 256) * 65536
// plus (R mod 256) * 256 plus floor(B / 256), and once the page is added the low byte is the
// blue result (page + floor(B / 256) lies in 0..255, so nothing borrows from or carries into
// the bits above it), bits 16 to 23 the red one, and the rest is masked away. Green is the
// same with its difference already 256 times its value. A logical shift differs from an
// arithmetic one only in the top byte, which the mask drops too.
inline uint32_t blend_pixel(uint32_t page, uint32_t image, uint32_t alpha) {
  const uint32_t weight = alpha + 1;
  const uint32_t page_red_blue = page & 0xFF00FFu;
  const uint32_t page_green = page & 0xFF00u;
  const uint32_t red_blue =
      (page_red_blue + (((image & 0xFF00FFu) - page_red_blue) * weight >> 8)) & 0xFF00FFu;
  const uint32_t green = (page_green + (((image & 0xFF00u) - page_green) * weight >> 8)) & 0xFF00u;
  return red_blue | green;
}

// Plain rows, for the reference every vector path is held to and the portable draw. Every
// pixel is stored, the page's own where the image is transparent: a select in place of a
// branch, since the edges of real sprites fall where no branch predictor can guess them.
inline void keyed_row(uint32_t* dst, const uint32_t* src, int count) {
  for (int i = 0; i < count; ++i) {
    const uint32_t colour = src[i] & 0xFFFFFFu;
    const uint32_t page = dst[i];
    dst[i] = colour != 0xFF00FFu ? colour : page;
  }
}

// One pixel of the blend, or the page's own where the image is transparent.
inline uint32_t blended_or_page(uint32_t page, uint32_t image, uint32_t alpha) {
  return (image & 0xFFFFFFu) != 0xFF00FFu ? blend_pixel(page, image, alpha) : page;
}

// Rows of four pixels or more are mixed channel by channel over their bytes into a small
// buffer, and then each pixel takes its mix or keeps the page. Every channel's sum of products
// fits 16 bits, which compilers see and turn into 16-bit vector multiplies: many times fewer
// instructions than the 32-bit products of blend_pixel, which a processor without a 32-bit
// vector multiply does one lane at a time. The fourth byte's mix is dropped with the mask.
inline constexpr int kBlendChunk = 64;

inline void blended_chunk(uint32_t* dst, const uint32_t* src, int count, uint32_t alpha) {
  const auto page_weight = static_cast<uint16_t>(255 - alpha);
  const auto image_weight = static_cast<uint16_t>(alpha + 1);
  uint32_t mixed[kBlendChunk];
  const auto* page_bytes = reinterpret_cast<const unsigned char*>(dst);
  const auto* image_bytes = reinterpret_cast<const unsigned char*>(src);
  auto* mixed_bytes = reinterpret_cast<unsigned char*>(mixed);
  for (int j = 0; j < 4 * count; ++j) {
    mixed_bytes[j] = static_cast<unsigned char>(
        static_cast<uint16_t>(page_bytes[j] * page_weight + image_bytes[j] * image_weight) >> 8);
  }
  for (int i = 0; i < count; ++i) {
    const uint32_t page = dst[i];
    dst[i] = (src[i] & 0xFFFFFFu) != 0xFF00FFu ? mixed[i] & 0xFFFFFFu : page;
  }
}

inline void blended_row(uint32_t* dst, const uint32_t* src, int count, uint32_t alpha) {
  if (count < 4) {
    for (int i = 0; i < count; ++i) dst[i] = blended_or_page(dst[i], src[i], alpha);
    return;
  }
  for (; count > kBlendChunk; count -= kBlendChunk) {
    blended_chunk(dst, src, kBlendChunk, alpha);
    dst += kBlendChunk;
    src += kBlendChunk;
  }
  blended_chunk(dst, src, count, alpha);
}

// ---- Opaque runs ----------------------------------------------------------------------------
//
// A sprite wholly on the page with a table from find_opaque_runs is drawn run by run: `run`
// (dst, src, length) is called for each opaque run, of at least one pixel, at its place in the
// span. Nothing of the transparent pixels is read or written, and a keyed run needs no select.
template <typename Run>
[[gnu::always_inline]] inline void walk_runs(const BlitSpan& span, const uint16_t* runs, Run run) {
  uint32_t* dst = span.dst;
  const uint32_t* src = span.src;
  const ptrdiff_t dst_pitch = span.dst_pitch;
  const ptrdiff_t src_pitch = span.src_pitch;
  for (int rows = span.height; rows > 0; --rows) {
    for (int count = *runs++; count > 0; --count) {
      const int start = runs[0];
      run(dst + start, src + start, static_cast<int>(runs[1]));
      runs += 2;
    }
    dst += dst_pitch;
    src += src_pitch;
  }
}

// For a blend, which loads the page and selects per pixel anyway, one call per row is cheaper
// than one per run: `row` (dst, src, length) is called for the part of each row from its first
// opaque pixel to its last, and not at all for a row without any.
template <typename Row>
[[gnu::always_inline]] inline void walk_trimmed_rows(const BlitSpan& span, const uint16_t* runs,
                                                     Row row) {
  uint32_t* dst = span.dst;
  const uint32_t* src = span.src;
  const ptrdiff_t dst_pitch = span.dst_pitch;
  const ptrdiff_t src_pitch = span.src_pitch;
  for (int rows = span.height; rows > 0; --rows) {
    const ptrdiff_t count = *runs++;
    if (count > 0) {
      const int first = runs[0];
      const int end = runs[2 * count - 2] + runs[2 * count - 1];
      row(dst + first, src + first, end - first);
      runs += 2 * count;
    }
    dst += dst_pitch;
    src += src_pitch;
  }
}

// Two pixels at a time in one 64-bit word, as every processor has them.
inline void keyed_pair(uint32_t* dst, const uint32_t* src) {
  uint64_t pair;
  std::memcpy(&pair, src, sizeof pair);
  pair &= 0x00FFFFFF00FFFFFFu;
  std::memcpy(dst, &pair, sizeof pair);
}

// A keyed run is a copy with the fourth byte cleared. Runs of two or three pixels take two
// pairs that overlap when the length is odd: the pixel between is written twice, the same both
// times, which is what lets every copy of this kind skip a tail loop. Short runs are 1 to 3.
inline void keyed_short_run(uint32_t* dst, const uint32_t* src, int count) {
  if (count >= 2) {
    keyed_pair(dst, src);
    keyed_pair(dst + count - 2, src + count - 2);
  } else {
    dst[0] = src[0] & 0xFFFFFFu;
  }
}

inline void keyed_run(uint32_t* __restrict dst, const uint32_t* __restrict src, int count) {
  if (count < 4) return keyed_short_run(dst, src, count);
  for (int i = 0; i < count; ++i) dst[i] = src[i] & 0xFFFFFFu;
}

// Draws with a table from find_opaque_runs, chosen like the plain draws above. AVX2 and
// AVX-512 have none: their rows of eight and sixteen pixels draw a sprite faster than a walk of
// its runs does, whose lengths vary from run to run, and their draws leave the table unused.
void draw_keyed_runs_plain(const uint32_t* image, const uint16_t* runs, int x, int y);
void draw_blended_runs_plain(const uint32_t* image, const uint16_t* runs, int x, int y, int alpha);
#if ZORBLAX_X86_BLITS
void draw_keyed_runs_sse2(const uint32_t* image, const uint16_t* runs, int x, int y);
void draw_blended_runs_sse2(const uint32_t* image, const uint16_t* runs, int x, int y, int alpha);
#endif

// Keyed: every pixel whose low 24 bits are not the transparent colour is written with a
// fourth byte of 0.
void blit_keyed_scalar(const BlitSpan& span);
// Blended with alpha 0..254 (255 is the keyed blit; 0 gives back the page unchanged).
void blit_blended_scalar(const BlitSpan& span, int alpha);

// The whole draws of platform.h, clipping included, built once for each instruction set so
// that a tiny sprite costs one indirect jump on top of its pixels. Alpha as blit_blended's.
// The plain ones exist everywhere, as the draw of other processors and the reference.
void draw_keyed_plain(const uint32_t* image, int x, int y);
void draw_blended_plain(const uint32_t* image, int x, int y, int alpha);

#if ZORBLAX_X86_BLITS
void blit_keyed_sse2(const BlitSpan& span);
void blit_keyed_avx2(const BlitSpan& span);  // only where cpu_has_avx2()
void blit_blended_sse2(const BlitSpan& span, int alpha);
void blit_blended_avx2(const BlitSpan& span, int alpha);    // only where cpu_has_avx2()
void blit_keyed_avx512(const BlitSpan& span);               // only where cpu_has_avx512()
void blit_blended_avx512(const BlitSpan& span, int alpha);  // only where cpu_has_avx512()

bool cpu_has_avx2();
// AVX-512 F, BW and VL, with the system saving their registers.
bool cpu_has_avx512();

void draw_keyed_sse2(const uint32_t* image, int x, int y);
void draw_blended_sse2(const uint32_t* image, int x, int y, int alpha);
void draw_keyed_avx2(const uint32_t* image, int x, int y);                 // where cpu_has_avx2()
void draw_blended_avx2(const uint32_t* image, int x, int y, int alpha);    // where cpu_has_avx2()
void draw_keyed_avx512(const uint32_t* image, int x, int y);               // where cpu_has_avx512()
void draw_blended_avx512(const uint32_t* image, int x, int y, int alpha);  // ditto
#endif

// Where blit_keyed and blit_blended send their calls: the draws chosen for this processor, or
// whatever a benchmark puts in to record a frame's draws. Gives back the draws it replaces, which
// is what puts them back.
struct BlitDraws {
  void (*keyed)(const uint32_t* image, int x, int y);
  void (*blended)(const uint32_t* image, int x, int y, int alpha);
};
BlitDraws swap_blit_draws(BlitDraws draws);

// Cuts an image at (x, y) to the part on the page; false when nothing of it is left.
bool clip_to_page(const uint32_t* image, int x, int y, const PageView& page, BlitSpan& span);

// What a draw covers: nothing, a rectangle wholly on the page (put into `span`), or one that
// reaches past an edge and goes to clip_to_page. Nearly every sprite lies wholly on the page,
// and for a tiny one the full cut would be a good part of the draw, so that case is settled
// with two compares: a negative x or y turns into a huge unsigned value and fails them as it
// should, and the sums cannot wrap in 64 bits.
enum class Cover { nothing, whole, cut };

[[gnu::always_inline]] inline Cover cover(const uint32_t* image, int x, int y, const PageView& page,
                                          BlitSpan& span) {
  if (!image || !page.pixels) return Cover::nothing;
  const uint32_t width = image_width(image);
  const uint32_t height = image_height(image);
  if (uint64_t{static_cast<uint32_t>(x)} + width > static_cast<uint64_t>(page.width) ||
      uint64_t{static_cast<uint32_t>(y)} + height > static_cast<uint64_t>(page.height)) {
    return Cover::cut;
  }
  if (width == 0 || height == 0) return Cover::nothing;
  span = {page.pixels + static_cast<ptrdiff_t>(y) * page.width + x,
          page.width,
          image + 1,
          static_cast<int>(width),
          static_cast<int>(width),
          static_cast<int>(height)};
  return Cover::whole;
}
