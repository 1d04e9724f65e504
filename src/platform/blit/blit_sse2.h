// Four-pixel SSE2 steps of the blits, inline so the AVX2 file can reuse them for its narrow
// rows and the draw operations can take tiny sprites without any call. Only for this
// folder's blit files.
#pragma once

#include "platform/blit/blit_paths.h"

// Empty for other processors, as are the two files that include it.
#if ZORBLAX_X86_BLITS
#include <emmintrin.h>

#include <cstddef>

struct Sse2Constants {
  __m128i colour_mask;  // the low 24 bits of every pixel
  __m128i key;          // the transparent colour, which is also the red and blue bits
  __m128i green_mask;   // the green bits
};

struct Sse2Weights {
  __m128i page;   // 255 - alpha in every 16-bit lane
  __m128i image;  // alpha + 1 in every 16-bit lane
};

[[gnu::always_inline]] inline Sse2Constants sse2_constants() {
  return {_mm_set1_epi32(0xFFFFFF), _mm_set1_epi32(0xFF00FF), _mm_set1_epi32(0xFF00)};
}

[[gnu::always_inline]] inline Sse2Weights sse2_weights(int alpha) {
  return {_mm_set1_epi16(static_cast<short>(255 - alpha)),
          _mm_set1_epi16(static_cast<short>(alpha + 1))};
}

[[gnu::always_inline]] inline __m128i keyed4(__m128i page, __m128i image, const Sse2Constants& k) {
  const __m128i colour = _mm_and_si128(image, k.colour_mask);
  const __m128i transparent = _mm_cmpeq_epi32(colour, k.key);
  // The select as blended4 takes it, with one copy fewer.
  return _mm_xor_si128(colour, _mm_and_si128(_mm_xor_si128(colour, page), transparent));
}

// The same sum of products as blend_pixel, in 16-bit lanes: it never exceeds 65280, so the
// low half of each product is the whole product. Red and blue are masked into the two 16-bit
// lanes of each pixel, and green and the fourth byte shifted down into them, so that each pair
// of multiplies takes two channels of four pixels with nothing unpacked or packed. Red and
// blue come back into place with a shift of 8; green's result is the high byte of its lane,
// already in place, and the green mask drops the fourth byte's mix as well. This is the mix
// alone, for pixels known to be opaque; blended4 keeps the page where the image is
// transparent.
[[gnu::always_inline]] inline __m128i mixed4(__m128i page, __m128i image, const Sse2Constants& k,
                                             const Sse2Weights& w) {
  const __m128i red_blue_sum = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(page, k.key), w.page),
                                             _mm_mullo_epi16(_mm_and_si128(image, k.key), w.image));
  const __m128i green_sum = _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(page, 8), w.page),
                                          _mm_mullo_epi16(_mm_srli_epi16(image, 8), w.image));
  return _mm_or_si128(_mm_srli_epi16(red_blue_sum, 8), _mm_and_si128(green_sum, k.green_mask));
}

[[gnu::always_inline]] inline __m128i blended4(__m128i page, __m128i image, const Sse2Constants& k,
                                               const Sse2Weights& w) {
  const __m128i mixed = mixed4(page, image, k, w);
  const __m128i transparent = _mm_cmpeq_epi32(_mm_and_si128(image, k.colour_mask), k.key);
  // The page where transparent, the mix elsewhere: taken as two exclusive ors and an and,
  // which leave nothing to copy first, as an and, an and-not and an or would.
  return _mm_xor_si128(mixed, _mm_and_si128(_mm_xor_si128(mixed, page), transparent));
}

[[gnu::always_inline]] inline __m128i load4(const uint32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
[[gnu::always_inline]] inline void store4(uint32_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Rows of at least 4 pixels, four at a time by `mix` (page, image) -> result. The last four
// are worked out from the untouched page first and stored last, so a width that is not a
// multiple of 4 needs no scalar tail and no masked store: the overlap is simply written
// twice, the second time with the right values.
template <typename Mix>
[[gnu::always_inline]] inline void mix_row_loop(uint32_t* dst, const uint32_t* src, int count,
                                                Mix mix) {
  const int last = count - 4;
  const __m128i tail = mix(load4(dst + last), load4(src + last));
  for (int i = 0; i < last; i += 4) store4(dst + i, mix(load4(dst + i), load4(src + i)));
  store4(dst + last, tail);
}

// The same for a row of 4 * Groups - 3 to 4 * Groups pixels, written out step by step: a
// sprite's rows are short, and the loop's own count, test and branch would cost a good part
// of each step.
template <int Groups, typename Mix>
[[gnu::always_inline]] inline void mix_groups(uint32_t* dst, const uint32_t* src, int count,
                                              Mix mix) {
  static_assert(Groups >= 1 && Groups <= 4);
  const int last = count - 4;
  const __m128i tail = mix(load4(dst + last), load4(src + last));
  if constexpr (Groups > 1) store4(dst, mix(load4(dst), load4(src)));
  if constexpr (Groups > 2) store4(dst + 4, mix(load4(dst + 4), load4(src + 4)));
  if constexpr (Groups > 3) store4(dst + 8, mix(load4(dst + 8), load4(src + 8)));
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

// Rows of 4 * Groups - 3 to 4 * Groups pixels, or with Groups 0 of any width from 4 up.
template <int Groups, typename Mix>
[[gnu::always_inline]] inline void wide_rows(uint32_t* dst, ptrdiff_t dst_pitch,
                                             const uint32_t* src, ptrdiff_t src_pitch, int width,
                                             int rows, Mix mix) {
  for (; rows > 0; --rows) {
    if constexpr (Groups == 0) {
      mix_row_loop(dst, src, width, mix);
    } else {
      mix_groups<Groups>(dst, src, width, mix);
    }
    dst += dst_pitch;
    src += src_pitch;
  }
}

// Any width with SSE2 alone, `mix` taking four pixels at a time, chosen once per sprite
// rather than per row: the narrow widths mix four pixels at a time across rows, rows up to 16
// pixels take their steps written out, wider ones the loop.
template <typename Mix>
[[gnu::always_inline]] inline void rect_by_width(uint32_t* dst, ptrdiff_t dst_pitch,
                                                 const uint32_t* src, ptrdiff_t src_pitch,
                                                 int width, int height, Mix mix) {
  switch (width) {
    case 1:
      return narrow_rows<1>(dst, dst_pitch, src, src_pitch, height, mix);
    case 2:
      return narrow_rows<2>(dst, dst_pitch, src, src_pitch, height, mix);
    case 3:
      return narrow_rows<3>(dst, dst_pitch, src, src_pitch, height, mix);
    case 4:
      return wide_rows<1>(dst, dst_pitch, src, src_pitch, width, height, mix);
    case 5:
    case 6:
    case 7:
    case 8:
      return wide_rows<2>(dst, dst_pitch, src, src_pitch, width, height, mix);
    case 9:
    case 10:
    case 11:
    case 12:
      return wide_rows<3>(dst, dst_pitch, src, src_pitch, width, height, mix);
    case 13:
    case 14:
    case 15:
    case 16:
      return wide_rows<4>(dst, dst_pitch, src, src_pitch, width, height, mix);
    default:
      return wide_rows<0>(dst, dst_pitch, src, src_pitch, width, height, mix);
  }
}

[[gnu::always_inline]] inline void keyed_rect_sse2(uint32_t* dst, ptrdiff_t dst_pitch,
                                                   const uint32_t* src, ptrdiff_t src_pitch,
                                                   int width, int height) {
  const Sse2Constants k = sse2_constants();
  rect_by_width(dst, dst_pitch, src, src_pitch, width, height,
                [&k](__m128i page, __m128i image) { return keyed4(page, image, k); });
}

[[gnu::always_inline]] inline void blended_rect_sse2(uint32_t* dst, ptrdiff_t dst_pitch,
                                                     const uint32_t* src, ptrdiff_t src_pitch,
                                                     int width, int height, int alpha) {
  const Sse2Constants k = sse2_constants();
  const Sse2Weights w = sse2_weights(alpha);
  rect_by_width(dst, dst_pitch, src, src_pitch, width, height,
                [&k, &w](__m128i page, __m128i image) { return blended4(page, image, k, w); });
}

// Runs of opaque pixels, from a table of find_opaque_runs. A keyed run is a copy: the last four
// pixels overlap the ones before when the length is not a multiple of 4, and are simply
// written twice the same.
[[gnu::always_inline]] inline void keyed_run_sse2(uint32_t* dst, const uint32_t* src, int count,
                                                  __m128i colour_mask) {
  if (count < 4) return keyed_short_run(dst, src, count);
  const int last = count - 4;
  for (int i = 0; i < last; i += 4) store4(dst + i, _mm_and_si128(load4(src + i), colour_mask));
  store4(dst + last, _mm_and_si128(load4(src + last), colour_mask));
}

[[gnu::always_inline]] inline void keyed_runs_sse2(const BlitSpan& span, const uint16_t* runs) {
  const __m128i colour_mask = _mm_set1_epi32(0xFFFFFF);
  walk_runs(span, runs, [colour_mask](uint32_t* dst, const uint32_t* src, int count) {
    keyed_run_sse2(dst, src, count, colour_mask);
  });
}

// `mix` over a row of any width, the narrow ones as the narrow sprites take theirs. The wide
// rows, the commonest, are told apart with one test.
template <typename Mix>
[[gnu::always_inline]] inline void mix_any_row_sse2(uint32_t* dst, const uint32_t* src, int count,
                                                    Mix mix) {
  if (count >= 4) return mix_row_loop(dst, src, count, mix);
  switch (count) {
    case 1:
      return store_narrow<1>(dst, mix(load_narrow<1>(dst), load_narrow<1>(src)));
    case 2:
      return store_narrow<2>(dst, mix(load_narrow<2>(dst), load_narrow<2>(src)));
    default:
      return store_narrow<3>(dst, mix(load_narrow<3>(dst), load_narrow<3>(src)));
  }
}

// A blend with a table: a row of one run is mixed with no select at all.
[[gnu::always_inline]] inline void blended_runs_sse2(const BlitSpan& span, const uint16_t* runs,
                                                     int alpha) {
  const Sse2Constants k = sse2_constants();
  const Sse2Weights w = sse2_weights(alpha);
  const auto opaque = [&k, &w](__m128i page, __m128i image) { return mixed4(page, image, k, w); };
  const auto with_gaps = [&k, &w](__m128i page, __m128i image) {
    return blended4(page, image, k, w);
  };
  walk_trimmed_rows(
      span, runs,
      [&opaque](uint32_t* dst, const uint32_t* src, int count) {
        mix_any_row_sse2(dst, src, count, opaque);
      },
      [&with_gaps](uint32_t* dst, const uint32_t* src, int count) {
        mix_any_row_sse2(dst, src, count, with_gaps);
      });
}

[[gnu::always_inline]] inline void keyed_rect_sse2(const BlitSpan& span) {
  keyed_rect_sse2(span.dst, span.dst_pitch, span.src, span.src_pitch, span.width, span.height);
}

[[gnu::always_inline]] inline void blended_rect_sse2(const BlitSpan& span, int alpha) {
  blended_rect_sse2(span.dst, span.dst_pitch, span.src, span.src_pitch, span.width, span.height,
                    alpha);
}

#endif  // ZORBLAX_X86_BLITS
