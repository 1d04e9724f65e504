// The inner loops of the two blits, one set per instruction set, behind the clipped draw
// operations of platform.h. They are visible here so tests can hold every path to the plain
// one and the benchmark can time each on its own.
#pragma once

#include <cstdint>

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

// One channel mix of the blend, out = page + floor((image - page) * (alpha + 1) / 256), as a
// sum of two non-negative products: page * 256 + (image - page) * (alpha + 1) equals
// page * (255 - alpha) + image * (alpha + 1), which lies in 0..65280 and so fits 16 bits.
// Red and blue mix in one multiply since their sums cannot reach into each other's bits.
inline uint32_t blend_pixel(uint32_t page, uint32_t image, uint32_t alpha) {
  const uint32_t image_weight = alpha + 1;
  const uint32_t page_weight = 255 - alpha;
  const uint32_t red_blue =
      ((page & 0xFF00FFu) * page_weight + (image & 0xFF00FFu) * image_weight) >> 8;
  const uint32_t green = ((page & 0xFF00u) * page_weight + (image & 0xFF00u) * image_weight) >> 8;
  return (red_blue & 0xFF00FFu) | (green & 0xFF00u);
}

// Plain rows, for the narrow sprites and the ends the vector loops leave over.
inline void keyed_row(uint32_t* dst, const uint32_t* src, int count) {
  for (int i = 0; i < count; ++i) {
    const uint32_t colour = src[i] & 0xFFFFFFu;
    if (colour != 0xFF00FFu) dst[i] = colour;
  }
}

inline void blended_row(uint32_t* dst, const uint32_t* src, int count, uint32_t alpha) {
  for (int i = 0; i < count; ++i) {
    if ((src[i] & 0xFFFFFFu) != 0xFF00FFu) dst[i] = blend_pixel(dst[i], src[i], alpha);
  }
}

// Keyed: every pixel whose low 24 bits are not the transparent colour is written with a
// fourth byte of 0.
void blit_keyed_scalar(const BlitSpan& span);
void blit_keyed_sse2(const BlitSpan& span);
void blit_keyed_avx2(const BlitSpan& span);  // only where cpu_has_avx2()

// Blended with alpha 0..254 (255 is the keyed blit; 0 gives back the page unchanged).
void blit_blended_scalar(const BlitSpan& span, int alpha);
void blit_blended_sse2(const BlitSpan& span, int alpha);
void blit_blended_avx2(const BlitSpan& span, int alpha);  // only where cpu_has_avx2()

bool cpu_has_avx2();
