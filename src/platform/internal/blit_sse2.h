// Four-pixel SSE2 steps of the blits, inline so the AVX2 file can reuse them for its narrow
// rows and the draw operations can take tiny sprites without any call. Only for this
// folder's blit files.
#pragma once

#include "platform/internal/blit_paths.h"

// Empty for other processors, as are the two files that include it.
#if ZORBLAX_X86_BLITS
#include <emmintrin.h>

#include <cstddef>

struct Sse2Constants {
  __m128i colour_mask;  // the low 24 bits of every pixel
  __m128i key;          // the transparent colour
};

struct Sse2Weights {
  __m128i page;   // 255 - alpha in every 16-bit lane
  __m128i image;  // alpha + 1 in every 16-bit lane
};

[[gnu::always_inline]] inline Sse2Constants sse2_constants() {
  return {_mm_set1_epi32(0xFFFFFF), _mm_set1_epi32(0xFF00FF)};
}

[[gnu::always_inline]] inline Sse2Weights sse2_weights(int alpha) {
  return {_mm_set1_epi16(static_cast<short>(255 - alpha)),
          _mm_set1_epi16(static_cast<short>(alpha + 1))};
}

[[gnu::always_inline]] inline __m128i keyed4(__m128i page, __m128i image, const Sse2Constants& k) {
  const __m128i colour = _mm_and_si128(image, k.colour_mask);
  const __m128i transparent = _mm_cmpeq_epi32(colour, k.key);
  return _mm_or_si128(_mm_and_si128(transparent, page), _mm_andnot_si128(transparent, colour));
}

// The same sum of products as blend_pixel, in 16-bit lanes: it never exceeds 65280, so the
// low half of each product is the whole product.
[[gnu::always_inline]] inline __m128i blended4(__m128i page, __m128i image, const Sse2Constants& k,
                                               const Sse2Weights& w) {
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

[[gnu::always_inline]] inline __m128i load4(const uint32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
[[gnu::always_inline]] inline void store4(uint32_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Rows of at least 4 pixels. The last four are worked out from the untouched page first and
// stored last, so a width that is not a multiple of 4 needs no scalar tail and no masked
// store: the overlap is simply written twice, the second time with the right values.
[[gnu::always_inline]] inline void keyed_row_sse2(uint32_t* dst, const uint32_t* src, int count,
                                                  const Sse2Constants& k) {
  const int last = count - 4;
  const __m128i tail = keyed4(load4(dst + last), load4(src + last), k);
  for (int i = 0; i < last; i += 4) store4(dst + i, keyed4(load4(dst + i), load4(src + i), k));
  store4(dst + last, tail);
}

[[gnu::always_inline]] inline void blended_row_sse2(uint32_t* dst, const uint32_t* src, int count,
                                                    const Sse2Constants& k, const Sse2Weights& w) {
  const int last = count - 4;
  const __m128i tail = blended4(load4(dst + last), load4(src + last), k, w);
  for (int i = 0; i < last; i += 4) {
    store4(dst + i, blended4(load4(dst + i), load4(src + i), k, w));
  }
  store4(dst + last, tail);
}

// Sprites under four pixels wide: each row is loaded into the low lanes of one vector and
// only its own pixels are stored back, so nothing outside the sprite is read or written.
// The lanes above the row hold zeros, which are never stored.
template <int Width>
[[gnu::always_inline]] inline __m128i load_narrow(const uint32_t* p) {
  static_assert(Width >= 1 && Width <= 3);
  if constexpr (Width == 1) {
    return _mm_cvtsi32_si128(static_cast<int>(p[0]));
  } else if constexpr (Width == 2) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  } else {
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                              _mm_cvtsi32_si128(static_cast<int>(p[2])));
  }
}

template <int Width>
[[gnu::always_inline]] inline void store_narrow(uint32_t* p, __m128i v) {
  static_assert(Width >= 1 && Width <= 3);
  if constexpr (Width == 1) {
    p[0] = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
  } else {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    if constexpr (Width == 3) p[2] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(v, 8)));
  }
}

// Runs `mix` (page, image) -> result over `rows` rows of Width 1 to 3. Two-pixel rows go in
// pairs, one vector per two rows, since a 2 x 2 particle is the game's commonest draw.
template <int Width, typename Mix>
[[gnu::always_inline]] inline void narrow_rows(uint32_t* dst, ptrdiff_t dst_pitch,
                                               const uint32_t* src, ptrdiff_t src_pitch, int rows,
                                               Mix mix) {
  if constexpr (Width == 2) {
    // Written so that the compiler keeps a plain count rather than working out a trip
    // count first, which costs a 2 x 2 sprite more than its pixels.
    while (rows >= 2) {
      const __m128i page = _mm_unpacklo_epi64(load_narrow<2>(dst), load_narrow<2>(dst + dst_pitch));
      const __m128i image =
          _mm_unpacklo_epi64(load_narrow<2>(src), load_narrow<2>(src + src_pitch));
      const __m128i out = mix(page, image);
      store_narrow<2>(dst, out);
      store_narrow<2>(dst + dst_pitch, _mm_unpackhi_epi64(out, out));
      rows -= 2;
      if (rows == 0) return;
      dst += 2 * dst_pitch;
      src += 2 * src_pitch;
    }
  }
  for (; rows > 0; --rows) {
    store_narrow<Width>(dst, mix(load_narrow<Width>(dst), load_narrow<Width>(src)));
    dst += dst_pitch;
    src += src_pitch;
  }
}

// Rows of 4 to 7 pixels (or more) with SSE2.
template <typename Row>
[[gnu::always_inline]] inline void wide_rows(uint32_t* dst, ptrdiff_t dst_pitch,
                                             const uint32_t* src, ptrdiff_t src_pitch, int width,
                                             int rows, Row row) {
  for (; rows > 0; --rows) {
    row(dst, src, width);
    dst += dst_pitch;
    src += src_pitch;
  }
}

// Any width with SSE2 alone, chosen once per sprite rather than per row: the narrow widths
// mix four pixels at a time across rows, the others go row by row.
template <typename Mix, typename Row>
[[gnu::always_inline]] inline void rect_by_width(uint32_t* dst, ptrdiff_t dst_pitch,
                                                 const uint32_t* src, ptrdiff_t src_pitch,
                                                 int width, int height, Mix mix, Row row) {
  switch (width) {
    case 1:
      return narrow_rows<1>(dst, dst_pitch, src, src_pitch, height, mix);
    case 2:
      return narrow_rows<2>(dst, dst_pitch, src, src_pitch, height, mix);
    case 3:
      return narrow_rows<3>(dst, dst_pitch, src, src_pitch, height, mix);
    default:
      return wide_rows(dst, dst_pitch, src, src_pitch, width, height, row);
  }
}

[[gnu::always_inline]] inline void keyed_rect_sse2(uint32_t* dst, ptrdiff_t dst_pitch,
                                                   const uint32_t* src, ptrdiff_t src_pitch,
                                                   int width, int height) {
  const Sse2Constants k = sse2_constants();
  rect_by_width(
      dst, dst_pitch, src, src_pitch, width, height,
      [&k](__m128i page, __m128i image) { return keyed4(page, image, k); },
      [&k](uint32_t* d, const uint32_t* s, int n) { keyed_row_sse2(d, s, n, k); });
}

[[gnu::always_inline]] inline void blended_rect_sse2(uint32_t* dst, ptrdiff_t dst_pitch,
                                                     const uint32_t* src, ptrdiff_t src_pitch,
                                                     int width, int height, int alpha) {
  const Sse2Constants k = sse2_constants();
  const Sse2Weights w = sse2_weights(alpha);
  rect_by_width(
      dst, dst_pitch, src, src_pitch, width, height,
      [&k, &w](__m128i page, __m128i image) { return blended4(page, image, k, w); },
      [&k, &w](uint32_t* d, const uint32_t* s, int n) { blended_row_sse2(d, s, n, k, w); });
}

// Runs of opaque pixels, from a table of find_opaque_runs. A keyed run is a copy: the last four
// pixels overlap the ones before when the length is not a multiple of 4, and are simply
// written twice the same. A blend takes each row from its first opaque pixel to its last
// (walk_trimmed_rows) as a row of any width, the narrow ones as the narrow sprites do.
[[gnu::always_inline]] inline void keyed_run_sse2(uint32_t* dst, const uint32_t* src, int count,
                                                  __m128i colour_mask) {
  if (count < 4) return keyed_short_run(dst, src, count);
  const int last = count - 4;
  for (int i = 0; i < last; i += 4) store4(dst + i, _mm_and_si128(load4(src + i), colour_mask));
  store4(dst + last, _mm_and_si128(load4(src + last), colour_mask));
}

template <int Width>
[[gnu::always_inline]] inline void blended_narrow_run(uint32_t* dst, const uint32_t* src,
                                                      const Sse2Constants& k,
                                                      const Sse2Weights& w) {
  store_narrow<Width>(dst, blended4(load_narrow<Width>(dst), load_narrow<Width>(src), k, w));
}

[[gnu::always_inline]] inline void blended_any_row_sse2(uint32_t* dst, const uint32_t* src,
                                                        int count, const Sse2Constants& k,
                                                        const Sse2Weights& w) {
  switch (count) {
    case 1:
      return blended_narrow_run<1>(dst, src, k, w);
    case 2:
      return blended_narrow_run<2>(dst, src, k, w);
    case 3:
      return blended_narrow_run<3>(dst, src, k, w);
    default:
      return blended_row_sse2(dst, src, count, k, w);
  }
}

[[gnu::always_inline]] inline void keyed_rect_sse2(const BlitSpan& span) {
  keyed_rect_sse2(span.dst, span.dst_pitch, span.src, span.src_pitch, span.width, span.height);
}

[[gnu::always_inline]] inline void blended_rect_sse2(const BlitSpan& span, int alpha) {
  blended_rect_sse2(span.dst, span.dst_pitch, span.src, span.src_pitch, span.width, span.height,
                    alpha);
}

#endif  // ZORBLAX_X86_BLITS
