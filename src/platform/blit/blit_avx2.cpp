// The blits eight pixels at a time with AVX2, compiled for AVX2 in this file alone and taken
// only when the processor reports it, so the game still runs on any x86-64. Loads, a blend
// and a plain store: AVX2's masked stores measured several times slower here.
// Nothing of it is built for other processors, which draw with the plain loops.
#include "platform/blit/blit_paths.h"
#if ZORBLAX_X86_BLITS
#include <immintrin.h>

#include "platform/blit/blit_sse2.h"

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
[[gnu::always_inline]] ZORBLAX_AVX2 inline void keyed_row_avx2(uint32_t* dst, const uint32_t* src,
                                                               int count, const Avx2Constants& k) {
  const int last = count - 8;
  const __m256i tail = keyed8(load8(dst + last), load8(src + last), k);
  for (int i = 0; i < last; i += 8) store8(dst + i, keyed8(load8(dst + i), load8(src + i), k));
  store8(dst + last, tail);
}

[[gnu::always_inline]] ZORBLAX_AVX2 inline void blended_row_avx2(uint32_t* dst, const uint32_t* src,
                                                                 int count, const Avx2Constants& k,
                                                                 const Avx2Weights& w) {
  const int last = count - 8;
  const __m256i tail = blended8(load8(dst + last), load8(src + last), k, w);
  for (int i = 0; i < last; i += 8) {
    store8(dst + i, blended8(load8(dst + i), load8(src + i), k, w));
  }
  store8(dst + last, tail);
}

// Four pixels of a blend with every channel widened into one 256-bit register, for the
// two-pixel sprites that are drawn most. Here the blend is taken as written, page plus the
// rounded-down share of the difference: with the difference doubled and the weight
// (alpha + 1) * 128, the high half of their signed product is exactly
// floor(difference * (alpha + 1) / 256), so one weight and no shift are needed.
[[gnu::always_inline]] ZORBLAX_AVX2 inline __m128i blended4_wide(__m128i page, __m128i image,
                                                                 __m256i weight) {
  const __m256i page16 = _mm256_cvtepu8_epi16(page);
  const __m256i difference = _mm256_sub_epi16(_mm256_cvtepu8_epi16(image), page16);
  const __m256i mixed16 = _mm256_add_epi16(
      page16, _mm256_mulhi_epi16(_mm256_add_epi16(difference, difference), weight));
  const __m128i colour_mask = _mm_set1_epi32(0xFFFFFF);
  const __m128i mixed = _mm_and_si128(
      _mm_packus_epi16(_mm256_castsi256_si128(mixed16), _mm256_extracti128_si256(mixed16, 1)),
      colour_mask);
  const __m128i transparent =
      _mm_cmpeq_epi32(_mm_and_si128(image, colour_mask), _mm_set1_epi32(0xFF00FF));
  return _mm_blendv_epi8(mixed, page, transparent);
}

// Two-pixel rows in pairs, one vector for each two rows.
[[gnu::always_inline]] ZORBLAX_AVX2 inline void blended_pairs_avx2(const BlitSpan& span,
                                                                   int alpha) {
  const __m256i w = _mm256_set1_epi16(static_cast<short>((alpha + 1) * 128));
  uint32_t* dst = span.dst;
  const uint32_t* src = span.src;
  const ptrdiff_t dst_pitch = span.dst_pitch;
  const ptrdiff_t src_pitch = span.src_pitch;
  int rows = span.height;
  // Written so that the compiler keeps a plain count rather than working out a trip count
  // first, which costs a 2 x 2 sprite more than its pixels.
  while (rows >= 2) {
    const __m128i page = _mm_unpacklo_epi64(load_narrow<2>(dst), load_narrow<2>(dst + dst_pitch));
    const __m128i image = _mm_unpacklo_epi64(load_narrow<2>(src), load_narrow<2>(src + src_pitch));
    const __m128i out = blended4_wide(page, image, w);
    store_narrow<2>(dst, out);
    store_narrow<2>(dst + dst_pitch, _mm_unpackhi_epi64(out, out));
    rows -= 2;
    if (rows == 0) return;
    dst += 2 * dst_pitch;
    src += 2 * src_pitch;
  }
  store_narrow<2>(dst, blended4_wide(load_narrow<2>(dst), load_narrow<2>(src), w));
}

// Three-pixel rows, the spark of every explosion: each row in one widened vector, which
// takes one multiply where the SSE2 step takes four.
[[gnu::always_inline]] ZORBLAX_AVX2 inline void blended_threes_avx2(const BlitSpan& span,
                                                                    int alpha) {
  const __m256i w = _mm256_set1_epi16(static_cast<short>((alpha + 1) * 128));
  uint32_t* dst = span.dst;
  const uint32_t* src = span.src;
  const ptrdiff_t dst_pitch = span.dst_pitch;
  const ptrdiff_t src_pitch = span.src_pitch;
  for (int rows = span.height; rows > 0; --rows) {
    store_narrow<3>(dst, blended4_wide(load_narrow<3>(dst), load_narrow<3>(src), w));
    dst += dst_pitch;
    src += src_pitch;
  }
}

// Rows of 8 pixels in one group of eight, of 9 to 16 in two and of 17 to 24 in three, the
// last group overlapping the one before and worked out first from the untouched page, as
// keyed_row_avx2 does, but with no loop at all.
template <int Groups>
[[gnu::always_inline]] ZORBLAX_AVX2 inline void keyed_groups_avx2(const BlitSpan& span,
                                                                  const Avx2Constants& k) {
  uint32_t* dst = span.dst;
  const uint32_t* src = span.src;
  const ptrdiff_t dst_pitch = span.dst_pitch;
  const ptrdiff_t src_pitch = span.src_pitch;
  const ptrdiff_t last = span.width - 8;
  for (int rows = span.height; rows > 0; --rows) {
    const __m256i tail = keyed8(load8(dst + last), load8(src + last), k);
    if constexpr (Groups >= 2) store8(dst, keyed8(load8(dst), load8(src), k));
    if constexpr (Groups == 3) store8(dst + 8, keyed8(load8(dst + 8), load8(src + 8), k));
    store8(dst + last, tail);
    dst += dst_pitch;
    src += src_pitch;
  }
}

// Under eight pixels wide the rows are SSE2's, chosen once for the whole sprite.
[[gnu::always_inline]] ZORBLAX_AVX2 inline void keyed_rect_avx2(const BlitSpan& span) {
  if (span.width < 8) return keyed_rect_sse2(span);
  const Avx2Constants k = {_mm256_set1_epi32(0xFFFFFF), _mm256_set1_epi32(0xFF00FF)};
  if (span.width == 8) return keyed_groups_avx2<1>(span, k);
  if (span.width <= 16) return keyed_groups_avx2<2>(span, k);
  if (span.width <= 24) return keyed_groups_avx2<3>(span, k);
  uint32_t* dst = span.dst;
  const uint32_t* src = span.src;
  const ptrdiff_t dst_pitch = span.dst_pitch;
  const ptrdiff_t src_pitch = span.src_pitch;
  const int width = span.width;
  for (int rows = span.height; rows > 0; --rows) {
    keyed_row_avx2(dst, src, width, k);
    dst += dst_pitch;
    src += src_pitch;
  }
}

[[gnu::always_inline]] ZORBLAX_AVX2 inline void blended_rect_avx2(const BlitSpan& span, int alpha) {
  if (span.width == 2) return blended_pairs_avx2(span, alpha);
  if (span.width == 3) return blended_threes_avx2(span, alpha);
  if (span.width < 8) return blended_rect_sse2(span, alpha);
  const Avx2Weights w = {_mm256_set1_epi16(static_cast<short>(255 - alpha)),
                         _mm256_set1_epi16(static_cast<short>(alpha + 1))};
  const Avx2Constants k = {_mm256_set1_epi32(0xFFFFFF), _mm256_set1_epi32(0xFF00FF)};
  uint32_t* dst = span.dst;
  const uint32_t* src = span.src;
  for (int row = 0; row < span.height; ++row) {
    blended_row_avx2(dst, src, span.width, k, w);
    dst += span.dst_pitch;
    src += span.src_pitch;
  }
}

}  // namespace

bool cpu_has_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

ZORBLAX_AVX2 void blit_keyed_avx2(const BlitSpan& span) {
  keyed_rect_avx2(span);
}

ZORBLAX_AVX2 void blit_blended_avx2(const BlitSpan& span, int alpha) {
  blended_rect_avx2(span, alpha);
}

// Sprites reaching past an edge of the page are cut out of line, so that nothing of the
// common draw needs to live in memory.
[[gnu::noinline]] ZORBLAX_AVX2 void keyed_cut_avx2(const uint32_t* image, int x, int y) {
  BlitSpan span;
  if (clip_to_page(image, x, y, current_work_page, span)) keyed_rect_avx2(span);
}

[[gnu::noinline]] ZORBLAX_AVX2 void blended_cut_avx2(const uint32_t* image, int x, int y,
                                                     int alpha) {
  BlitSpan span;
  if (clip_to_page(image, x, y, current_work_page, span)) blended_rect_avx2(span, alpha);
}

// Compiled for AVX2 as a whole, the SSE2 steps of the narrow sprites included, which then
// take the three-operand forms and need no register copies.
ZORBLAX_AVX2 void draw_keyed_avx2(const uint32_t* image, int x, int y) {
  BlitSpan span;
  switch (cover(image, x, y, current_work_page, span)) {
    case Cover::nothing:
      return;
    case Cover::cut:
      return keyed_cut_avx2(image, x, y);
    case Cover::whole:
      return keyed_rect_avx2(span);
  }
}

ZORBLAX_AVX2 void draw_blended_avx2(const uint32_t* image, int x, int y, int alpha) {
  if (alpha <= 0) return;
  if (alpha >= 255) return draw_keyed_avx2(image, x, y);
  BlitSpan span;
  switch (cover(image, x, y, current_work_page, span)) {
    case Cover::nothing:
      return;
    case Cover::cut:
      return blended_cut_avx2(image, x, y, alpha);
    case Cover::whole:
      return blended_rect_avx2(span, alpha);
  }
}

#endif  // ZORBLAX_X86_BLITS
