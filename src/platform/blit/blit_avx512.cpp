// The blits with AVX-512 (F, BW and VL), compiled for it in this file alone and taken only when
// the processor and the system report it. Masked loads and stores cut each row to its own
// pixels and leave the transparent ones out, so the keyed draw never reads the page at all, a
// row's tail needs no overlap and no width needs a narrow special case: nothing outside the
// sprite is read or written, the masks see to it.
// Nothing of it is built for other processors, which draw with the plain loops.
#include "platform/blit/blit_paths.h"
#if ZORBLAX_X86_BLITS
#include <immintrin.h>

#define ZORBLAX_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))

namespace {

// The first `count` lanes, count 0 to 16.
[[gnu::always_inline]] inline unsigned first_lanes(int count) {
  return (1u << count) - 1u;
}

// ---- Keyed: the sprite's opaque pixels are stored, the page is never loaded ----------------

[[gnu::always_inline]] ZORBLAX_AVX512 inline void keyed16(uint32_t* dst, const uint32_t* src,
                                                          __mmask16 lanes) {
  const __m512i colour =
      _mm512_and_si512(_mm512_maskz_loadu_epi32(lanes, src), _mm512_set1_epi32(0xFFFFFF));
  const __mmask16 opaque =
      _mm512_mask_cmpneq_epi32_mask(lanes, colour, _mm512_set1_epi32(0xFF00FF));
  _mm512_mask_storeu_epi32(dst, opaque, colour);
}

[[gnu::always_inline]] ZORBLAX_AVX512 inline void keyed8(uint32_t* dst, const uint32_t* src,
                                                         __mmask8 lanes) {
  const __m256i colour =
      _mm256_and_si256(_mm256_maskz_loadu_epi32(lanes, src), _mm256_set1_epi32(0xFFFFFF));
  const __mmask8 opaque = _mm256_mask_cmpneq_epi32_mask(lanes, colour, _mm256_set1_epi32(0xFF00FF));
  _mm256_mask_storeu_epi32(dst, opaque, colour);
}

// ---- Blended --------------------------------------------------------------------------------

// The sum of products of blend_pixel in 16-bit lanes, as the SSE2 and AVX2 steps take it.
[[gnu::always_inline]] ZORBLAX_AVX512 inline void blended16(uint32_t* dst, const uint32_t* src,
                                                            __mmask16 lanes, __m512i page_weight,
                                                            __m512i image_weight) {
  const __m512i page = _mm512_maskz_loadu_epi32(lanes, dst);
  const __m512i image = _mm512_maskz_loadu_epi32(lanes, src);
  const __m512i zero = _mm512_setzero_si512();
  const __m512i low =
      _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpacklo_epi8(page, zero), page_weight),
                       _mm512_mullo_epi16(_mm512_unpacklo_epi8(image, zero), image_weight));
  const __m512i high =
      _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpackhi_epi8(page, zero), page_weight),
                       _mm512_mullo_epi16(_mm512_unpackhi_epi8(image, zero), image_weight));
  const __m512i colour_mask = _mm512_set1_epi32(0xFFFFFF);
  const __m512i mixed = _mm512_and_si512(
      _mm512_packus_epi16(_mm512_srli_epi16(low, 8), _mm512_srli_epi16(high, 8)), colour_mask);
  const __mmask16 opaque = _mm512_mask_cmpneq_epi32_mask(
      lanes, _mm512_and_si512(image, colour_mask), _mm512_set1_epi32(0xFF00FF));
  _mm512_mask_storeu_epi32(dst, opaque, mixed);
}

// Up to eight pixels with every channel widened into one 512-bit register, and up to four
// into one 256-bit register: the blend taken as page plus the rounded-down share of the
// difference, as AVX2's narrow blend does. With the difference doubled and the weight
// (alpha + 1) * 128, the high half of their signed product is exactly
// floor(difference * (alpha + 1) / 256). The channels come back to bytes by truncation,
// which loses nothing since every result lies in 0..255 (its zero-masking form, whose
// unmasked one trips GCC 12's uninitialised-value warning inside the header).
[[gnu::always_inline]] ZORBLAX_AVX512 inline void blended8_wide(uint32_t* dst, const uint32_t* src,
                                                                __mmask8 lanes, __m512i weight) {
  const __m256i page = _mm256_maskz_loadu_epi32(lanes, dst);
  const __m256i image = _mm256_maskz_loadu_epi32(lanes, src);
  const __m512i page16 = _mm512_cvtepu8_epi16(page);
  const __m512i difference = _mm512_sub_epi16(_mm512_cvtepu8_epi16(image), page16);
  const __m512i mixed16 = _mm512_add_epi16(
      page16, _mm512_mulhi_epi16(_mm512_add_epi16(difference, difference), weight));
  const __m256i colour_mask = _mm256_set1_epi32(0xFFFFFF);
  const __m256i mixed =
      _mm256_and_si256(_mm512_maskz_cvtepi16_epi8(__mmask32{0xFFFFFFFF}, mixed16), colour_mask);
  const __mmask8 opaque = _mm256_mask_cmpneq_epi32_mask(lanes, _mm256_and_si256(image, colour_mask),
                                                        _mm256_set1_epi32(0xFF00FF));
  _mm256_mask_storeu_epi32(dst, opaque, mixed);
}

[[gnu::always_inline]] ZORBLAX_AVX512 inline void blended4_wide(uint32_t* dst, const uint32_t* src,
                                                                __mmask8 lanes, __m256i weight) {
  const __m128i page = _mm_maskz_loadu_epi32(lanes, dst);
  const __m128i image = _mm_maskz_loadu_epi32(lanes, src);
  const __m256i page16 = _mm256_cvtepu8_epi16(page);
  const __m256i difference = _mm256_sub_epi16(_mm256_cvtepu8_epi16(image), page16);
  const __m256i mixed16 = _mm256_add_epi16(
      page16, _mm256_mulhi_epi16(_mm256_add_epi16(difference, difference), weight));
  const __m128i colour_mask = _mm_set1_epi32(0xFFFFFF);
  const __m128i mixed =
      _mm_and_si128(_mm256_maskz_cvtepi16_epi8(__mmask16{0xFFFF}, mixed16), colour_mask);
  const __mmask8 opaque = _mm_mask_cmpneq_epi32_mask(lanes, _mm_and_si128(image, colour_mask),
                                                     _mm_set1_epi32(0xFF00FF));
  _mm_mask_storeu_epi32(dst, opaque, mixed);
}

// ---- Whole rectangles -----------------------------------------------------------------------

// The span's fields are copied first, so the page stores cannot make the compiler load them
// again on every row.
[[gnu::always_inline]] ZORBLAX_AVX512 inline void keyed_rect_avx512(const BlitSpan& span) {
  uint32_t* dst = span.dst;
  const uint32_t* src = span.src;
  const ptrdiff_t dst_pitch = span.dst_pitch;
  const ptrdiff_t src_pitch = span.src_pitch;
  const int width = span.width;
  if (width <= 8) {
    const auto lanes = static_cast<__mmask8>(first_lanes(width));
    for (int rows = span.height; rows > 0; --rows) {
      keyed8(dst, src, lanes);
      dst += dst_pitch;
      src += src_pitch;
    }
    return;
  }
  if (width <= 16) {
    const auto lanes = static_cast<__mmask16>(first_lanes(width));
    for (int rows = span.height; rows > 0; --rows) {
      keyed16(dst, src, lanes);
      dst += dst_pitch;
      src += src_pitch;
    }
    return;
  }
  // Rows that need more than one step take them 256 bits wide: measured on Zen 4, two masked
  // 512-bit stores a row cost far more than three of 256 bits (a 24-pixel barrier drew in
  // 41 ns against 27). Up to 24 pixels the three steps are written out, with no loop.
  if (width <= 24) {
    const auto lanes = static_cast<__mmask8>(first_lanes(width - 16));
    for (int rows = span.height; rows > 0; --rows) {
      keyed8(dst, src, 0xFF);
      keyed8(dst + 8, src + 8, 0xFF);
      keyed8(dst + 16, src + 16, lanes);
      dst += dst_pitch;
      src += src_pitch;
    }
    return;
  }
  const int whole = width & ~7;
  const auto tail = static_cast<__mmask8>(first_lanes(width & 7));
  for (int rows = span.height; rows > 0; --rows) {
    for (int i = 0; i < whole; i += 8) keyed8(dst + i, src + i, 0xFF);
    if (tail) keyed8(dst + whole, src + whole, tail);
    dst += dst_pitch;
    src += src_pitch;
  }
}

[[gnu::always_inline]] ZORBLAX_AVX512 inline void blended_rect_avx512(const BlitSpan& span,
                                                                      int alpha) {
  uint32_t* dst = span.dst;
  const uint32_t* src = span.src;
  const ptrdiff_t dst_pitch = span.dst_pitch;
  const ptrdiff_t src_pitch = span.src_pitch;
  const int width = span.width;
  const auto weight = static_cast<short>((alpha + 1) * 128);
  if (width <= 4) {
    const __m256i w = _mm256_set1_epi16(weight);
    const auto lanes = static_cast<__mmask8>(first_lanes(width));
    for (int rows = span.height; rows > 0; --rows) {
      blended4_wide(dst, src, lanes, w);
      dst += dst_pitch;
      src += src_pitch;
    }
    return;
  }
  if (width <= 8) {
    const __m512i w = _mm512_set1_epi16(weight);
    const auto lanes = static_cast<__mmask8>(first_lanes(width));
    for (int rows = span.height; rows > 0; --rows) {
      blended8_wide(dst, src, lanes, w);
      dst += dst_pitch;
      src += src_pitch;
    }
    return;
  }
  const __m512i page_weight = _mm512_set1_epi16(static_cast<short>(255 - alpha));
  const __m512i image_weight = _mm512_set1_epi16(static_cast<short>(alpha + 1));
  if (width <= 16) {
    const auto lanes = static_cast<__mmask16>(first_lanes(width));
    for (int rows = span.height; rows > 0; --rows) {
      blended16(dst, src, lanes, page_weight, image_weight);
      dst += dst_pitch;
      src += src_pitch;
    }
    return;
  }
  const int whole = width & ~15;
  const auto tail = static_cast<__mmask16>(first_lanes(width & 15));
  for (int rows = span.height; rows > 0; --rows) {
    for (int i = 0; i < whole; i += 16) {
      blended16(dst + i, src + i, 0xFFFF, page_weight, image_weight);
    }
    if (tail) blended16(dst + whole, src + whole, tail, page_weight, image_weight);
    dst += dst_pitch;
    src += src_pitch;
  }
}

}  // namespace

// The system must save the 512-bit registers as well, which the compiler's check includes.
bool cpu_has_avx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vl");
}

ZORBLAX_AVX512 void blit_keyed_avx512(const BlitSpan& span) {
  keyed_rect_avx512(span);
}

ZORBLAX_AVX512 void blit_blended_avx512(const BlitSpan& span, int alpha) {
  blended_rect_avx512(span, alpha);
}

// Sprites reaching past an edge of the page are cut out of line, so that nothing of the
// common draw needs to live in memory.
[[gnu::noinline]] ZORBLAX_AVX512 void keyed_cut_avx512(const uint32_t* image, int x, int y) {
  BlitSpan span;
  if (clip_to_page(image, x, y, current_work_page, span)) keyed_rect_avx512(span);
}

[[gnu::noinline]] ZORBLAX_AVX512 void blended_cut_avx512(const uint32_t* image, int x, int y,
                                                         int alpha) {
  BlitSpan span;
  if (clip_to_page(image, x, y, current_work_page, span)) blended_rect_avx512(span, alpha);
}

ZORBLAX_AVX512 void draw_keyed_avx512(const uint32_t* image, int x, int y) {
  BlitSpan span;
  switch (cover(image, x, y, current_work_page, span)) {
    case Cover::nothing:
      return;
    case Cover::cut:
      return keyed_cut_avx512(image, x, y);
    case Cover::whole:
      return keyed_rect_avx512(span);
  }
}

ZORBLAX_AVX512 void draw_blended_avx512(const uint32_t* image, int x, int y, int alpha) {
  if (alpha <= 0) return;
  if (alpha >= 255) return draw_keyed_avx512(image, x, y);
  BlitSpan span;
  switch (cover(image, x, y, current_work_page, span)) {
    case Cover::nothing:
      return;
    case Cover::cut:
      return blended_cut_avx512(image, x, y, alpha);
    case Cover::whole:
      return blended_rect_avx512(span, alpha);
  }
}

#endif  // ZORBLAX_X86_BLITS
