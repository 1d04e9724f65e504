// The blits four pixels at a time with SSE2, which every x86-64 processor has: the path
// taken where AVX2 is missing, and the one AVX2 falls back on for sprites under 8 wide.
#include "platform/blit_sse2.h"

void blit_keyed_sse2(const BlitSpan& span) {
  const Sse2Constants k = sse2_constants();
  uint32_t* dst = span.dst;
  const uint32_t* src = span.src;
  for (int row = 0; row < span.height; ++row) {
    if (span.width < 4) {
      keyed_row(dst, src, span.width);
    } else {
      keyed_row_sse2(dst, src, span.width, k);
    }
    dst += span.dst_pitch;
    src += span.src_pitch;
  }
}

void blit_blended_sse2(const BlitSpan& span, int alpha) {
  const Sse2Constants k = sse2_constants();
  const Sse2Weights w = sse2_weights(alpha);
  uint32_t* dst = span.dst;
  const uint32_t* src = span.src;
  for (int row = 0; row < span.height; ++row) {
    if (span.width < 4) {
      blended_row(dst, src, span.width, static_cast<uint32_t>(alpha));
    } else {
      blended_row_sse2(dst, src, span.width, k, w);
    }
    dst += span.dst_pitch;
    src += span.src_pitch;
  }
}
