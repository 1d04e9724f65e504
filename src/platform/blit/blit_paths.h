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
//
// Rows of four pixels or more go four at a time, through loops of a fixed four (sixteen for
// the bytes of a blend) that compilers turn into a few vector instructions, on whatever
// processor they build for. The last four are worked out from the untouched page first and
// stored last, so a width that is not a multiple of 4 needs no tail loop, whose varying trip
// count no branch predictor guesses either: the overlap is simply written twice, the second
// time with the same values.
inline bool opaque_pixel(uint32_t image) {
  return (image & 0xFFFFFFu) != 0xFF00FFu;
}

// Four pixels of `page` after a keyed draw of four of `image`, into `out`.
inline void keyed_quad(uint32_t* out, const uint32_t* page, const uint32_t* image) {
  uint32_t dst[4];
  uint32_t src[4];
  std::memcpy(dst, page, sizeof dst);
  std::memcpy(src, image, sizeof src);
  for (int i = 0; i < 4; ++i) out[i] = opaque_pixel(src[i]) ? src[i] & 0xFFFFFFu : dst[i];
}

inline void keyed_row(uint32_t* dst, const uint32_t* src, int count) {
  if (count < 4) {
    for (int i = 0; i < count; ++i) dst[i] = opaque_pixel(src[i]) ? src[i] & 0xFFFFFFu : dst[i];
    return;
  }
  const int last = count - 4;
  uint32_t tail[4];
  keyed_quad(tail, dst + last, src + last);
  for (int i = 0; i < last; i += 4) {
    uint32_t quad[4];
    keyed_quad(quad, dst + i, src + i);
    std::memcpy(dst + i, quad, sizeof quad);
  }
  std::memcpy(dst + last, tail, sizeof tail);
}

// One pixel of the blend, or the page's own where the image is transparent.
inline uint32_t blended_or_page(uint32_t page, uint32_t image, uint32_t alpha) {
  return opaque_pixel(image) ? blend_pixel(page, image, alpha) : page;
}

// Four pixels of the blend, mixed channel by channel over their bytes, then each taking its
// mix or keeping the page. Every channel's sum of products fits 16 bits, which compilers see
// and turn into 16-bit vector multiplies: many times fewer instructions than the 32-bit
// products of blend_pixel, which a processor without a 32-bit vector multiply does one lane
// at a time. The fourth byte's mix is dropped with the mask.
inline void blended_quad(uint32_t* out, const uint32_t* page, const uint32_t* image,
                         uint32_t alpha) {
  const auto page_weight = static_cast<uint16_t>(255 - alpha);
  const auto image_weight = static_cast<uint16_t>(alpha + 1);
  unsigned char page_bytes[16];
  unsigned char image_bytes[16];
  unsigned char mixed_bytes[16];
  std::memcpy(page_bytes, page, sizeof page_bytes);
  std::memcpy(image_bytes, image, sizeof image_bytes);
  for (int j = 0; j < 16; ++j) {
    mixed_bytes[j] = static_cast<unsigned char>(
        static_cast<uint16_t>(page_bytes[j] * page_weight + image_bytes[j] * image_weight) >> 8);
  }
  uint32_t dst[4];
  uint32_t src[4];
  uint32_t mixed[4];
  std::memcpy(dst, page, sizeof dst);
  std::memcpy(src, image, sizeof src);
  std::memcpy(mixed, mixed_bytes, sizeof mixed);
  for (int i = 0; i < 4; ++i) out[i] = opaque_pixel(src[i]) ? mixed[i] & 0xFFFFFFu : dst[i];
}

// Two neighbouring pixels in one 64-bit word, as they lie in memory (which half holds which
// does not matter: both are treated alike), blended as blend_pixel blends one: red and blue
// of both in four 16-bit slots under one multiply, green of both under another. Each slot's
// product shifted down 8 leaves the slot's result in its low byte and its remainder in the
// high byte of the slot below, where the mask clears it, so nothing carries from slot to slot;
// the top slot's high byte falls off the 64 bits, and the mask would drop it anyway.
inline uint64_t blend_pair(uint64_t page, uint64_t image, uint32_t alpha) {
  constexpr uint64_t kRedBlue = 0x00FF00FF00FF00FFu;
  constexpr uint64_t kGreen = 0x0000FF000000FF00u;
  const uint64_t weight = alpha + 1;
  const uint64_t page_red_blue = page & kRedBlue;
  const uint64_t page_green = page & kGreen;
  const uint64_t red_blue =
      (page_red_blue + (((image & kRedBlue) - page_red_blue) * weight >> 8)) & kRedBlue;
  const uint64_t green = (page_green + (((image & kGreen) - page_green) * weight >> 8)) & kGreen;
  return red_blue | green;
}

// All ones over each opaque pixel of a pair, zero over a transparent one. A half's colour
// differs from the key exactly when their exclusive or is not 0, and adding 0xFFFFFF to it
// then carries into the half's bit 24, never further.
inline uint64_t opaque_halves(uint64_t image) {
  constexpr uint64_t kColour = 0x00FFFFFF00FFFFFFu;
  constexpr uint64_t kKeys = 0x00FF00FF00FF00FFu;
  const uint64_t differs = (((image & kColour) ^ kKeys) + kColour) >> 24;
  return (differs & 0x0000000100000001u) * 0xFFFFFFFFu;
}

inline void blended_pair(uint32_t* dst, const uint32_t* src, uint32_t alpha) {
  uint64_t page;
  uint64_t image;
  std::memcpy(&page, dst, sizeof page);
  std::memcpy(&image, src, sizeof image);
  page ^= (page ^ blend_pair(page, image, alpha)) & opaque_halves(image);
  std::memcpy(dst, &page, sizeof page);
}

// Rows under four pixels wide go a pair and a pixel at a time.
template <int Width>
inline void blended_narrow_row(uint32_t* dst, const uint32_t* src, uint32_t alpha) {
  static_assert(Width >= 1 && Width <= 3);
  if constexpr (Width >= 2) blended_pair(dst, src, alpha);
  if constexpr (Width != 2) dst[Width - 1] = blended_or_page(dst[Width - 1], src[Width - 1], alpha);
}

[[gnu::always_inline]] inline void blended_row(uint32_t* dst, const uint32_t* src, int count,
                                               uint32_t alpha) {
  switch (count) {
    case 1:
      return blended_narrow_row<1>(dst, src, alpha);
    case 2:
      return blended_narrow_row<2>(dst, src, alpha);
    case 3:
      return blended_narrow_row<3>(dst, src, alpha);
    default:
      break;
  }
  const int last = count - 4;
  uint32_t tail[4];
  blended_quad(tail, dst + last, src + last, alpha);
  for (int i = 0; i < last; i += 4) {
    uint32_t quad[4];
    blended_quad(quad, dst + i, src + i, alpha);
    std::memcpy(dst + i, quad, sizeof quad);
  }
  std::memcpy(dst + last, tail, sizeof tail);
}

// ---- Opaque runs ----------------------------------------------------------------------------
//
// A sprite wholly on the page with a table from find_opaque_runs is drawn run by run: `run`
// (dst, src, length) is called for each opaque run, of at least one pixel, at its place in the
// span. Nothing of the transparent pixels is read or written, and a keyed run needs no select.
// A row of a single run, as every row of the saucer and most of the barrier's are, is taken
// without the loop over the row's runs, whose setup and exit cost a good part of a short copy.
template <typename Run>
[[gnu::always_inline]] inline void walk_runs(const BlitSpan& span, const uint16_t* runs, Run run) {
  uint32_t* dst = span.dst;
  const uint32_t* src = span.src;
  const ptrdiff_t dst_pitch = span.dst_pitch;
  const ptrdiff_t src_pitch = span.src_pitch;
  for (int rows = span.height; rows > 0; --rows) {
    const int count = *runs++;
    if (count == 1) {
      run(dst + runs[0], src + runs[0], static_cast<int>(runs[1]));
      runs += 2;
    } else {
      for (int n = count; n > 0; --n) {
        run(dst + runs[0], src + runs[0], static_cast<int>(runs[1]));
        runs += 2;
      }
    }
    dst += dst_pitch;
    src += src_pitch;
  }
}

// For a blend, which loads the page and selects per pixel anyway, one call per row is cheaper
// than one per run. A row of a single run is opaque from end to end and goes to `opaque_row`
// (dst, src, length), which may leave out the select; a row of several goes to `row` from its
// first opaque pixel to its last, the select keeping the page in the gaps; a row without runs
// is skipped.
template <typename OpaqueRow, typename Row>
[[gnu::always_inline]] inline void walk_trimmed_rows(const BlitSpan& span, const uint16_t* runs,
                                                     OpaqueRow opaque_row, Row row) {
  uint32_t* dst = span.dst;
  const uint32_t* src = span.src;
  const ptrdiff_t dst_pitch = span.dst_pitch;
  const ptrdiff_t src_pitch = span.src_pitch;
  for (int rows = span.height; rows > 0; --rows) {
    const ptrdiff_t count = *runs++;
    if (count == 1) {
      opaque_row(dst + runs[0], src + runs[0], static_cast<int>(runs[1]));
    } else if (count > 1) {
      const int first = runs[0];
      const int end = runs[2 * count - 2] + runs[2 * count - 1];
      row(dst + first, src + first, end - first);
    }
    runs += 2 * count;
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

// Longer runs go four pixels at a time, the last four overlapping the ones before as the
// pairs do.
inline void keyed_copy_quad(uint32_t* dst, const uint32_t* src) {
  uint32_t quad[4];
  std::memcpy(quad, src, sizeof quad);
  for (uint32_t& pixel : quad) pixel &= 0xFFFFFFu;
  std::memcpy(dst, quad, sizeof quad);
}

inline void keyed_run(uint32_t* dst, const uint32_t* src, int count) {
  if (count < 4) return keyed_short_run(dst, src, count);
  const int last = count - 4;
  for (int i = 0; i < last; i += 4) keyed_copy_quad(dst + i, src + i);
  keyed_copy_quad(dst + last, src + last);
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
