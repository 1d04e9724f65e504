// The blits eight pixels at a time with AVX2, compiled for AVX2 in this file alone and taken
// only when the processor reports it, so the game still runs on any x86-64. Loads, a blend
// and a plain store: AVX2's masked stores measured several times slower here.
#include <immintrin.h>

#include "platform/blit_sse2.h"

#define ZORBLAX_AVX2 __attribute__((target("avx2")))

namespace {

struct Avx2Constants {
  __m256i colour_mask;
  __m256i key;
};

struct Avx2Weights {
  __m256i page;
  __m256i image;
};

ZORBLAX_AVX2 inline __m256i load8(const uint32_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

ZORBLAX_AVX2 inline void store8(uint32_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

ZORBLAX_AVX2 inline __m256i keyed8(__m256i page, __m256i image, const Avx2Constants& k) {
  const __m256i colour = _mm256_and_si256(image, k.colour_mask);
  return _mm256_blendv_epi8(colour, page, _mm256_cmpeq_epi32(colour, k.key));
}

// Unpacking works within each 128-bit half and packing undoes it the same way, so the lanes
// come back in their own places.
ZORBLAX_AVX2 inline __m256i blended8(__m256i page, __m256i image, const Avx2Constants& k,
                                     const Avx2Weights& w) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i low =
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(page, zero), w.page),
                       _mm256_mullo_epi16(_mm256_unpacklo_epi8(image, zero), w.image));
  const __m256i high =
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(page, zero), w.page),
                       _mm256_mullo_epi16(_mm256_unpackhi_epi8(image, zero), w.image));
  const __m256i mixed = _mm256_and_si256(
      _mm256_packus_epi16(_mm256_srli_epi16(low, 8), _mm256_srli_epi16(high, 8)), k.colour_mask);
  const __m256i transparent = _mm256_cmpeq_epi32(_mm256_and_si256(image, k.colour_mask), k.key);
  return _mm256_blendv_epi8(mixed, page, transparent);
}

// As the SSE2 rows: the last eight are computed first from the untouched page and stored
// last, covering any width of 8 or more without a tail loop.
ZORBLAX_AVX2 void keyed_row_avx2(uint32_t* dst, const uint32_t* src, int count,
                                 const Avx2Constants& k) {
  const int last = count - 8;
  const __m256i tail = keyed8(load8(dst + last), load8(src + last), k);
  for (int i = 0; i < last; i += 8) store8(dst + i, keyed8(load8(dst + i), load8(src + i), k));
  store8(dst + last, tail);
}

ZORBLAX_AVX2 void blended_row_avx2(uint32_t* dst, const uint32_t* src, int count,
                                   const Avx2Constants& k, const Avx2Weights& w) {
  const int last = count - 8;
  const __m256i tail = blended8(load8(dst + last), load8(src + last), k, w);
  for (int i = 0; i < last; i += 8) {
    store8(dst + i, blended8(load8(dst + i), load8(src + i), k, w));
  }
  store8(dst + last, tail);
}

}  // namespace

bool cpu_has_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

ZORBLAX_AVX2 void blit_keyed_avx2(const BlitSpan& span) {
  const Avx2Constants k = {_mm256_set1_epi32(0xFFFFFF), _mm256_set1_epi32(0xFF00FF)};
  const Sse2Constants k4 = sse2_constants();
  uint32_t* dst = span.dst;
  const uint32_t* src = span.src;
  for (int row = 0; row < span.height; ++row) {
    if (span.width >= 8) {
      keyed_row_avx2(dst, src, span.width, k);
    } else if (span.width >= 4) {
      keyed_row_sse2(dst, src, span.width, k4);
    } else {
      keyed_row(dst, src, span.width);
    }
    dst += span.dst_pitch;
    src += span.src_pitch;
  }
}

ZORBLAX_AVX2 void blit_blended_avx2(const BlitSpan& span, int alpha) {
  const Avx2Constants k = {_mm256_set1_epi32(0xFFFFFF), _mm256_set1_epi32(0xFF00FF)};
  const Avx2Weights w = {_mm256_set1_epi16(static_cast<short>(255 - alpha)),
                         _mm256_set1_epi16(static_cast<short>(alpha + 1))};
  const Sse2Constants k4 = sse2_constants();
  const Sse2Weights w4 = sse2_weights(alpha);
  uint32_t* dst = span.dst;
  const uint32_t* src = span.src;
  for (int row = 0; row < span.height; ++row) {
    if (span.width >= 8) {
      blended_row_avx2(dst, src, span.width, k, w);
    } else if (span.width >= 4) {
      blended_row_sse2(dst, src, span.width, k4, w4);
    } else {
      blended_row(dst, src, span.width, static_cast<uint32_t>(alpha));
    }
    dst += span.dst_pitch;
    src += span.src_pitch;
  }
}
