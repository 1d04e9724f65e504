// Four-pixel SSE2 steps of the blits, inline so the AVX2 file can reuse them for its narrow
// rows. Only for this folder's blit files.
#pragma once

#include <emmintrin.h>

#include "platform/blit_paths.h"

struct Sse2Constants {
  __m128i colour_mask;  // the low 24 bits of every pixel
  __m128i key;          // the transparent colour
};

struct Sse2Weights {
  __m128i page;   // 255 - alpha in every 16-bit lane
  __m128i image;  // alpha + 1 in every 16-bit lane
};

inline Sse2Constants sse2_constants() {
  return {_mm_set1_epi32(0xFFFFFF), _mm_set1_epi32(0xFF00FF)};
}

inline Sse2Weights sse2_weights(int alpha) {
  return {_mm_set1_epi16(static_cast<short>(255 - alpha)),
          _mm_set1_epi16(static_cast<short>(alpha + 1))};
}

inline __m128i keyed4(__m128i page, __m128i image, const Sse2Constants& k) {
  const __m128i colour = _mm_and_si128(image, k.colour_mask);
  const __m128i transparent = _mm_cmpeq_epi32(colour, k.key);
  return _mm_or_si128(_mm_and_si128(transparent, page), _mm_andnot_si128(transparent, colour));
}

// The same sum of products as blend_pixel, in 16-bit lanes: it never exceeds 65280, so the
// low half of each product is the whole product.
inline __m128i blended4(__m128i page, __m128i image, const Sse2Constants& k, const Sse2Weights& w) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(page, zero), w.page),
                                    _mm_mullo_epi16(_mm_unpacklo_epi8(image, zero), w.image));
  const __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(page, zero), w.page),
                                     _mm_mullo_epi16(_mm_unpackhi_epi8(image, zero), w.image));
  const __m128i mixed = _mm_and_si128(
      _mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8)), k.colour_mask);
  const __m128i transparent = _mm_cmpeq_epi32(_mm_and_si128(image, k.colour_mask), k.key);
  return _mm_or_si128(_mm_and_si128(transparent, page), _mm_andnot_si128(transparent, mixed));
}

inline __m128i load4(const uint32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store4(uint32_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Rows of at least 4 pixels. The last four are worked out from the untouched page first and
// stored last, so a width that is not a multiple of 4 needs no scalar tail and no masked
// store: the overlap is simply written twice, the second time with the right values.
inline void keyed_row_sse2(uint32_t* dst, const uint32_t* src, int count, const Sse2Constants& k) {
  const int last = count - 4;
  const __m128i tail = keyed4(load4(dst + last), load4(src + last), k);
  for (int i = 0; i < last; i += 4) store4(dst + i, keyed4(load4(dst + i), load4(src + i), k));
  store4(dst + last, tail);
}

inline void blended_row_sse2(uint32_t* dst, const uint32_t* src, int count, const Sse2Constants& k,
                             const Sse2Weights& w) {
  const int last = count - 4;
  const __m128i tail = blended4(load4(dst + last), load4(src + last), k, w);
  for (int i = 0; i < last; i += 4) {
    store4(dst + i, blended4(load4(dst + i), load4(src + i), k, w));
  }
  store4(dst + last, tail);
}
