// The blits four pixels at a time with SSE2, which every x86-64 processor has: the draws
// taken where AVX2 is missing. The loops themselves live in blit_sse2.h, where the AVX2
// draws take them for sprites under eight pixels wide.
// Nothing of it is built for other processors, which draw with the plain loops.
#include "platform/blit/blit_paths.h"
#if ZORBLAX_X86_BLITS
#include "platform/blit/blit_sse2.h"

void blit_keyed_sse2(const BlitSpan& span) {
  keyed_rect_sse2(span);
}

void blit_blended_sse2(const BlitSpan& span, int alpha) {
  blended_rect_sse2(span, alpha);
}

// Sprites reaching past an edge of the page are cut out of line, so that nothing of the
// common draw needs to live in memory.
[[gnu::noinline]] void keyed_cut_sse2(const uint32_t* image, int x, int y) {
  BlitSpan span;
  if (clip_to_page(image, x, y, current_work_page, span)) keyed_rect_sse2(span);
}

[[gnu::noinline]] void blended_cut_sse2(const uint32_t* image, int x, int y, int alpha) {
  BlitSpan span;
  if (clip_to_page(image, x, y, current_work_page, span)) blended_rect_sse2(span, alpha);
}

void draw_keyed_sse2(const uint32_t* image, int x, int y) {
  BlitSpan span;
  switch (cover(image, x, y, current_work_page, span)) {
    case Cover::nothing:
      return;
    case Cover::cut:
      return keyed_cut_sse2(image, x, y);
    case Cover::whole:
      return keyed_rect_sse2(span);
  }
}

void draw_blended_sse2(const uint32_t* image, int x, int y, int alpha) {
  if (alpha <= 0) return;
  if (alpha >= 255) return draw_keyed_sse2(image, x, y);
  BlitSpan span;
  switch (cover(image, x, y, current_work_page, span)) {
    case Cover::nothing:
      return;
    case Cover::cut:
      return blended_cut_sse2(image, x, y, alpha);
    case Cover::whole:
      return blended_rect_sse2(span, alpha);
  }
}

// With a table of opaque runs; a sprite past an edge is cut as without one.
void draw_keyed_runs_sse2(const uint32_t* image, const uint16_t* runs, int x, int y) {
  BlitSpan span;
  switch (cover(image, x, y, current_work_page, span)) {
    case Cover::nothing:
      return;
    case Cover::cut:
      return keyed_cut_sse2(image, x, y);
    case Cover::whole:
      return keyed_runs_sse2(span, runs);
  }
}

void draw_blended_runs_sse2(const uint32_t* image, const uint16_t* runs, int x, int y, int alpha) {
  if (alpha <= 0) return;
  if (alpha >= 255) return draw_keyed_runs_sse2(image, runs, x, y);
  BlitSpan span;
  switch (cover(image, x, y, current_work_page, span)) {
    case Cover::nothing:
      return;
    case Cover::cut:
      return blended_cut_sse2(image, x, y, alpha);
    case Cover::whole:
      return blended_runs_sse2(span, runs, alpha);
  }
}

#endif  // ZORBLAX_X86_BLITS
