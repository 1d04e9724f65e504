// The two image draws: what reaches the page (never the transparent colour, always a fourth
// byte of 0), where it is cut at the page's edges, and that the blend's every vector path
// gives exactly the numbers of its formula.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/blit/blit_paths.h"
#include "platform/internal/pages.h"
#include "platform/platform.h"

namespace {

constexpr int kPageWidth = 9;
constexpr int kPageHeight = 6;
constexpr size_t kPagePixels = size_t{kPageWidth} * kPageHeight;
constexpr uint32_t kPage = 0xEE604020u;  // the page's own fourth byte is not 0 either

std::vector<uint32_t> make_image(uint32_t width, uint32_t height,
                                 const std::vector<uint32_t>& pixels) {
  std::vector<uint32_t> image{image_header(width, height)};
  image.insert(image.end(), pixels.begin(), pixels.end());
  return image;
}

std::vector<uint32_t> work_page_copy() {
  return {work_pixels(), work_pixels() + static_cast<ptrdiff_t>(page_width()) * page_height()};
}

// The blend of one channel written straight from its definition, as the reference.
uint32_t blend_channel(int page, int image, int alpha) {
  return static_cast<uint32_t>(page + std::floor((image - page) * (alpha + 1) / 256.0));
}

uint32_t blend_reference(uint32_t page, uint32_t image, int alpha) {
  uint32_t out = 0;
  for (int shift : {0, 8, 16}) {
    out |= blend_channel(static_cast<int>((page >> shift) & 0xFF),
                         static_cast<int>((image >> shift) & 0xFF), alpha)
           << shift;
  }
  return out;
}

class BlitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_pages(kPageWidth, kPageHeight, 2);
    fill_box(0, 0, kPageWidth - 1, kPageHeight - 1, kPage);
  }
};

TEST_F(BlitTest, TransparentPixelsNeverReachThePageWhateverTheirFourthByte) {
  const std::vector<uint32_t> image =
      make_image(4, 2,
                 {0x00FF00FFu, 0x01FF00FFu, 0xFFFF00FFu, 0xAB123456u,  //
                  0x80FF00FEu, 0x7FFF00FFu, 0x00FE00FFu, 0x00000000u});
  for (int alpha : {255, 127, 1, 300}) {
    SetUp();
    blit_blended(image.data(), 1, 1, alpha);
    const std::vector<uint32_t> page = work_page_copy();
    for (int i : {0, 1, 2}) EXPECT_EQ(page[1 * kPageWidth + 1 + i], kPage) << alpha;
    EXPECT_EQ(page[2 * kPageWidth + 2], kPage) << alpha;
    EXPECT_NE(page[1 * kPageWidth + 4], kPage) << alpha;
    EXPECT_NE(page[2 * kPageWidth + 1], kPage) << alpha;
  }
  SetUp();
  blit_keyed(image.data(), 1, 1);
  const std::vector<uint32_t> page = work_page_copy();
  EXPECT_EQ(page[1 * kPageWidth + 1], kPage);
  EXPECT_EQ(page[1 * kPageWidth + 2], kPage);
  EXPECT_EQ(page[1 * kPageWidth + 3], kPage);
  EXPECT_EQ(page[1 * kPageWidth + 4], 0x00123456u);  // fourth byte 0 written
  EXPECT_EQ(page[2 * kPageWidth + 1], 0x00FF00FEu);  // near the key is not the key
  EXPECT_EQ(page[2 * kPageWidth + 2], kPage);
  EXPECT_EQ(page[2 * kPageWidth + 3], 0x00FE00FFu);
  EXPECT_EQ(page[2 * kPageWidth + 4], 0x00000000u);
}

TEST_F(BlitTest, BlendGivesTheWorkedExamples) {
  struct Case {
    uint32_t page, image;
    int alpha;
    uint32_t expected;
  };
  const Case cases[] = {
      {200, 0, 1, 198},   {200, 0, 127, 100}, {0, 255, 127, 127},
      {0, 255, 254, 254}, {255, 0, 254, 0},   {10, 10, 77, 10},
  };
  for (const Case& c : cases) {
    for (int shift : {0, 8, 16}) {
      SetUp();
      put_pixel(0, 0, 0xFF000000u | c.page << shift);
      const std::vector<uint32_t> image = make_image(1, 1, {0x5A000000u | c.image << shift});
      blit_blended(image.data(), 0, 0, c.alpha);
      EXPECT_EQ(work_pixels()[0], c.expected << shift)
          << c.page << " " << c.image << " alpha " << c.alpha << " shift " << shift;
    }
  }
}

TEST_F(BlitTest, AlphaZeroAndBelowDrawNothingAndFullOrAboveDrawAsKeyed) {
  std::vector<uint32_t> pixels(12);
  for (uint32_t i = 0; i < pixels.size(); ++i) pixels[i] = 0x9A000000u | (i * 0x151515u);
  pixels[5] = kTransparent;
  const std::vector<uint32_t> image = make_image(4, 3, pixels);
  blit_keyed(image.data(), 2, 1);
  const std::vector<uint32_t> keyed = work_page_copy();
  const std::vector<uint32_t> untouched(kPagePixels, kPage);
  ASSERT_NE(keyed, untouched);
  for (int alpha : {255, 256, 300, INT_MAX}) {
    SetUp();
    blit_blended(image.data(), 2, 1, alpha);
    EXPECT_EQ(work_page_copy(), keyed) << alpha;
  }
  for (int alpha : {0, -1, -5, INT_MIN}) {
    SetUp();
    blit_blended(image.data(), 2, 1, alpha);
    EXPECT_EQ(work_page_copy(), untouched) << alpha;
  }
}

// Clipping is checked against a plain model: each image pixel lands at (x + i, y + j) if that
// is on the page.
TEST_F(BlitTest, ClipsOnEverySideAndDrawsNothingWhollyOutside) {
  constexpr uint32_t kW = 5, kH = 4;
  std::vector<uint32_t> pixels(size_t{kW} * kH);
  for (uint32_t i = 0; i < pixels.size(); ++i) pixels[i] = 0x33000000u | (0x010203u * (i + 1));
  pixels[7] = kTransparent;
  const std::vector<uint32_t> image = make_image(kW, kH, pixels);
  const std::pair<int, int> positions[] = {
      {2, 1},   {-2, 1},      {-4, 1},      {7, 1},       {8, 1},       {2, -3},
      {2, 5},   {-3, -2},     {6, 4},       {-5, 1},      {9, 1},       {2, -4},
      {2, 6},   {INT_MIN, 0}, {INT_MAX, 0}, {0, INT_MIN}, {0, INT_MAX}, {INT_MAX - 2, INT_MAX - 1},
      {-1, -1},
  };
  for (int alpha : {255, 100}) {
    for (const auto& [x, y] : positions) {
      SetUp();
      std::vector<uint32_t> expected = work_page_copy();
      for (long long j = 0; j < kH; ++j) {
        for (long long i = 0; i < kW; ++i) {
          const long long px = x + i, py = y + j;
          const uint32_t colour = pixels[j * kW + i];
          if (px < 0 || py < 0 || px >= kPageWidth || py >= kPageHeight) continue;
          if ((colour & 0xFFFFFFu) == kTransparent) continue;
          uint32_t& out = expected[py * kPageWidth + px];
          out = alpha == 255 ? colour & 0xFFFFFFu : blend_reference(out, colour, alpha);
        }
      }
      blit_blended(image.data(), x, y, alpha);
      EXPECT_EQ(work_page_copy(), expected) << "at " << x << "," << y << " alpha " << alpha;
    }
  }
}

TEST_F(BlitTest, EmptyImageDrawsNothing) {
  const uint32_t empty[] = {0u};
  const uint32_t no_rows[] = {image_header(5, 0)};
  const uint32_t no_columns[] = {image_header(0, 5)};
  for (const uint32_t* image : {empty, no_rows, no_columns}) {
    blit_keyed(image, 1, 1);
    blit_blended(image, 1, 1, 90);
  }
  blit_keyed(nullptr, 0, 0);
  EXPECT_EQ(work_page_copy(), std::vector<uint32_t>(kPagePixels, kPage));
}

// The frame benchmark records a frame's draws by swapping its own in; the swap must catch
// every call with its arguments and putting the old draws back must draw again.
struct DrawLog {
  static inline std::vector<int> calls;
};

TEST_F(BlitTest, SwappedDrawsTakeEveryCallUntilPutBack) {
  const std::vector<uint32_t> image = make_image(1, 1, {0x123456u});
  // A table of opaque runs for a 1 x 1 image: one run of one pixel. The draws that take one
  // go to the swapped-in draws as well.
  const std::vector<uint16_t> runs{1, 0, 1};
  DrawLog::calls.clear();
  const BlitDraws recorder{[](const uint32_t*, int x, int y) {
                             DrawLog::calls.insert(DrawLog::calls.end(), {x, y});
                           },
                           [](const uint32_t*, int x, int y, int alpha) {
                             DrawLog::calls.insert(DrawLog::calls.end(), {x, y, alpha});
                           }};
  const BlitDraws chosen = swap_blit_draws(recorder);
  blit_keyed(image.data(), 1, 2);
  blit_blended(image.data(), 3, 4, 90);
  blit_keyed_runs(image.data(), runs.data(), 5, 1);
  blit_blended_runs(image.data(), runs.data(), 6, 2, 80);
  EXPECT_EQ(work_page_copy(), std::vector<uint32_t>(kPagePixels, kPage));
  EXPECT_EQ(DrawLog::calls, (std::vector<int>{1, 2, 3, 4, 90, 5, 1, 6, 2, 80}));
  swap_blit_draws(chosen);
  blit_keyed(image.data(), 1, 2);
  blit_keyed_runs(image.data(), runs.data(), 5, 1);
  EXPECT_EQ(work_pixels()[2 * kPageWidth + 1], 0x123456u);
  EXPECT_EQ(work_pixels()[1 * kPageWidth + 5], 0x123456u);
  EXPECT_EQ(DrawLog::calls.size(), 10u);
}

TEST(BlendFormula, PlainPixelMixMatchesTheDefinitionForEveryChannelPairAndAlpha) {
  for (int alpha = 0; alpha < 256; ++alpha) {
    for (uint32_t page = 0; page < 256; ++page) {
      for (uint32_t image = 0; image < 256; ++image) {
        const uint32_t expected =
            blend_channel(static_cast<int>(page), static_cast<int>(image), alpha);
        const uint32_t mixed =
            blend_pixel(page | page << 8 | 0xC7000000u, image << 16 | image << 8 | 0x3A000000u,
                        static_cast<uint32_t>(alpha));
        if (mixed != (blend_channel(0, static_cast<int>(image), alpha) << 16 | expected << 8 |
                      blend_channel(static_cast<int>(page), 0, alpha))) {
          FAIL() << "page " << page << " image " << image << " alpha " << alpha;
        }
      }
    }
  }
}

// The plain narrow rows blend two neighbouring pixels in one 64-bit word. Each half meets
// every (page, image) pair in every channel, the other half holding different values so that
// a carry or borrow across the halves, or a slot's remainder left in the next, shows; the
// fourth bytes of the page are set and must not leak into the mix.
TEST(BlendFormula, PlainPairMixMatchesTheDefinitionInBothHalves) {
  const auto pack = [](uint32_t low, uint32_t high) { return uint64_t{high} << 32 | low; };
  for (int alpha = 0; alpha < 256; ++alpha) {
    const auto a = static_cast<uint32_t>(alpha);
    for (uint32_t page = 0; page < 256; ++page) {
      for (uint32_t image = 0; image < 256; ++image) {
        const uint32_t page0 = 0xC7000000u | page << 16 | page << 8 | (255 - page);
        const uint32_t image0 = image << 16 | (255 - image) << 8 | image;
        const uint32_t page1 = 0xFF000000u | (255 - page) << 16 | image << 8 | page;
        const uint32_t image1 = 0x3A000000u | (image ^ 0x5Au) << 16 | page << 8 | (255 - image);
        const uint64_t mixed = blend_pair(pack(page0, page1), pack(image0, image1), a);
        if (mixed !=
            pack(blend_reference(page0, image0, alpha), blend_reference(page1, image1, alpha))) {
          FAIL() << "page " << page << " image " << image << " alpha " << alpha;
        }
      }
    }
  }
}

// The pair's select: a whole half of ones over an opaque pixel, nothing over a transparent one,
// whatever the other half and the fourth bytes hold.
TEST(BlendFormula, PlainPairFindsEachTransparentHalf) {
  const uint32_t transparent[] = {0x00FF00FFu, 0xFFFF00FFu, 0x01FF00FFu};
  const uint32_t opaque[] = {0x00000000u, 0x00FF00FEu, 0x00FE00FFu, 0x00FF01FFu,
                             0x007F00FFu, 0xFFFFFFFFu, 0x00FFFFFFu, 0x00000001u};
  for (const uint32_t low : transparent) {
    for (const uint32_t high : opaque) {
      EXPECT_EQ(opaque_halves(uint64_t{high} << 32 | low), 0xFFFFFFFF00000000u) << low << high;
      EXPECT_EQ(opaque_halves(uint64_t{low} << 32 | high), 0x00000000FFFFFFFFu) << low << high;
    }
    for (const uint32_t high : transparent) {
      EXPECT_EQ(opaque_halves(uint64_t{high} << 32 | low), 0u) << low << high;
    }
  }
  for (const uint32_t low : opaque) {
    for (const uint32_t high : opaque) {
      EXPECT_EQ(opaque_halves(uint64_t{high} << 32 | low), ~uint64_t{0}) << low << high;
    }
  }
}

// The vector paths exist on x86-64 alone; elsewhere the plain path is the only one, and the
// draws below still hold it to the pixel model.
#if ZORBLAX_X86_BLITS
using BlendedPath = void (*)(const BlitSpan&, int);
using KeyedPath = void (*)(const BlitSpan&);

struct Paths {
  const char* name;
  KeyedPath keyed;
  BlendedPath blended;
};

std::vector<Paths> vector_paths() {
  std::vector<Paths> paths = {{"sse2", blit_keyed_sse2, blit_blended_sse2}};
  if (cpu_has_avx2()) paths.push_back({"avx2", blit_keyed_avx2, blit_blended_avx2});
  if (cpu_has_avx512()) paths.push_back({"avx512", blit_keyed_avx512, blit_blended_avx512});
  return paths;
}

// Every alpha against every page value, with all 256 image values: each channel meets every
// (page, image) pair, through each vector path and its tails alike. The 256 values lie as
// one row, and as columns two to sixteen pixels wide, which the narrow-sprite blends and the
// rows written out step by step take.
TEST(BlendFormula, EveryVectorPathMatchesThePlainOneForEveryChannelPairAndAlpha) {
  std::vector<uint32_t> image(256);
  for (uint32_t i = 0; i < 256; ++i) image[i] = 0xC3000000u | i << 16 | (255 - i) << 8 | (i ^ 0x5A);
  struct Shape {
    int pitch, width, height;
  };
  const Shape shapes[] = {{0, 256, 1}, {0, 255, 1},  {0, 253, 1},  {2, 2, 128},
                          {2, 2, 127}, {3, 3, 85},   {4, 4, 64},   {5, 5, 51},
                          {8, 8, 32},  {10, 10, 25}, {13, 13, 19}, {16, 16, 16}};
  for (const Paths& path : vector_paths()) {
    for (const Shape& shape : shapes) {
      for (int alpha = 1; alpha < 255; ++alpha) {
        for (uint32_t value = 0; value < 256; ++value) {
          const uint32_t page = 0x77000000u | value * 0x010101u;
          std::vector<uint32_t> plain(256, page);
          std::vector<uint32_t> fast(256, page);
          const int pitch = shape.pitch, width = shape.width, height = shape.height;
          blit_blended_scalar({plain.data(), pitch, image.data(), pitch, width, height}, alpha);
          path.blended({fast.data(), pitch, image.data(), pitch, width, height}, alpha);
          if (fast != plain) {
            FAIL() << path.name << " width " << width << " alpha " << alpha << " page " << value;
          }
          // The plain path itself against the definition, on a sixteenth of the pages: rows
          // longer than its 64-pixel chunks and columns too narrow for its byte loop.
          if (value % 16 == 0) {
            for (int i = 0; i < width * height; ++i) {
              if (plain[static_cast<size_t>(i)] !=
                  blend_reference(page, image[static_cast<size_t>(i)], alpha)) {
                FAIL() << "plain path width " << width << " alpha " << alpha << " at " << i;
              }
            }
          }
        }
      }
    }
  }
}

// Random sprites of every width that exercises a vector tail, a quarter of them transparent,
// with random fourth bytes, drawn onto random pages: every path leaves the same page.
TEST(BlitPaths, VectorPathsLeaveTheSamePageAsThePlainOne) {
  std::mt19937 random(20240601);
  constexpr int kPitch = 80;
  // Heights 1 to 5 take two-pixel rows in pairs and alone; a source pitch wider than the
  // span is a sprite cut at the page's edge.
  for (int width = 1; width <= 40; ++width) {
    for (int height = 1; height <= 5; ++height) {
      for (int extra_pitch : {0, 3}) {
        const int src_pitch = width + extra_pitch;
        std::vector<uint32_t> sprite(static_cast<size_t>(src_pitch) * height);
        for (uint32_t& pixel : sprite) {
          pixel = static_cast<uint32_t>(random());
          if (random() % 4 == 0) pixel = (pixel & 0xFF000000u) | kTransparent;
        }
        std::vector<uint32_t> page(size_t{kPitch} * 6);
        for (uint32_t& pixel : page) pixel = static_cast<uint32_t>(random());
        for (int alpha : {255, 1, 64, 128, 200, 254}) {
          std::vector<uint32_t> plain = page;
          const BlitSpan plain_span{plain.data() + 3, kPitch, sprite.data(),
                                    src_pitch,        width,  height};
          if (alpha == 255)
            blit_keyed_scalar(plain_span);
          else
            blit_blended_scalar(plain_span, alpha);
          for (const Paths& path : vector_paths()) {
            std::vector<uint32_t> fast = page;
            const BlitSpan span{fast.data() + 3, kPitch, sprite.data(), src_pitch, width, height};
            if (alpha == 255)
              path.keyed(span);
            else
              path.blended(span, alpha);
            EXPECT_EQ(fast, plain) << path.name << " " << width << "x" << height << " pitch "
                                   << src_pitch << " alpha " << alpha;
          }
        }
      }
    }
  }
}

#endif  // ZORBLAX_X86_BLITS

using KeyedDraw = void (*)(const uint32_t*, int, int);
using BlendedDraw = void (*)(const uint32_t*, int, int, int);

struct Draws {
  const char* name;
  KeyedDraw keyed;
  BlendedDraw blended;
};

// The whole draws of each instruction set, whichever one blit_keyed and blit_blended chose.
std::vector<Draws> every_draw() {
  std::vector<Draws> draws = {{"chosen", blit_keyed, blit_blended},
                              {"plain", draw_keyed_plain, draw_blended_plain}};
#if ZORBLAX_X86_BLITS
  draws.push_back({"sse2", draw_keyed_sse2, draw_blended_sse2});
  if (cpu_has_avx2()) draws.push_back({"avx2", draw_keyed_avx2, draw_blended_avx2});
  if (cpu_has_avx512()) draws.push_back({"avx512", draw_keyed_avx512, draw_blended_avx512});
#endif
  return draws;
}

// Every draw of every instruction set, clipping and the narrow-sprite shortcuts included,
// against a model of one pixel at a time: sprites of every narrow width and wide ones of every
// remainder after the rows' blocks of four, wholly on the page and past each edge, of even and
// odd heights.
TEST(BlitDraws, EveryDrawMatchesThePixelModelWhereverTheSpriteLies) {
  constexpr int kW = 40, kH = 20;
  std::mt19937 random(77);
  std::vector<uint32_t> start(size_t{kW} * kH);
  for (uint32_t& pixel : start) pixel = static_cast<uint32_t>(random());
  for (int width : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 16, 24, 33}) {
    for (int height : {1, 2, 3, 4, 8}) {
      std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
      for (uint32_t& pixel : pixels) {
        pixel = static_cast<uint32_t>(random());
        if (random() % 4 == 0) pixel = (pixel & 0xFF000000u) | kTransparent;
      }
      const std::vector<uint32_t> image = make_image(width, height, pixels);
      const std::pair<int, int> positions[] = {
          {3, 2},
          {kW - width, kH - height},
          {-1, 4},
          {kW - width + 1, 0},
          {5, -1},
          {2, kH - height + 1},
          {-width + 1, -height + 1},
          {kW - 1, kH - 1},
          {-width, 0},
          {kW, 3},
      };
      for (int alpha : {255, 1, 128, 254}) {
        for (const auto& [x, y] : positions) {
          std::vector<uint32_t> expected = start;
          for (int j = 0; j < height; ++j) {
            for (int i = 0; i < width; ++i) {
              const int px = x + i, py = y + j;
              const uint32_t colour = pixels[j * width + i];
              if (px < 0 || py < 0 || px >= kW || py >= kH) continue;
              if ((colour & 0xFFFFFFu) == kTransparent) continue;
              uint32_t& out = expected[py * kW + px];
              out = alpha == 255 ? colour & 0xFFFFFFu : blend_reference(out, colour, alpha);
            }
          }
          for (const Draws& draw : every_draw()) {
            reset_pages(kW, kH, 1);
            std::copy(start.begin(), start.end(), work_pixels());
            if (alpha == 255) {
              draw.keyed(image.data(), x, y);
            } else {
              draw.blended(image.data(), x, y, alpha);
            }
            if (work_page_copy() != expected) {
              ADD_FAILURE() << draw.name << " " << width << "x" << height << " at " << x << "," << y
                            << " alpha " << alpha;
            }
          }
        }
      }
    }
  }
}

// ---- Tables of opaque runs ----------------------------------------------------------------

// '#' opaque, '.' transparent, one string a row.
std::vector<uint32_t> picture(const std::vector<std::string>& rows) {
  std::vector<uint32_t> pixels;
  for (const std::string& row : rows) {
    for (const char c : row) pixels.push_back(c == '#' ? 0x00305070u : kTransparent);
  }
  return make_image(static_cast<uint32_t>(rows[0].size()), static_cast<uint32_t>(rows.size()),
                    pixels);
}

TEST(OpaqueRuns, TablesListEachRowsRunsWhereTheyHelp) {
  struct Case {
    const char* what;
    std::vector<uint32_t> image;
    bool made;
    std::vector<uint16_t> runs;
  };
  std::vector<Case> cases = {
      {"a run to a row's end and one from the next row's start stay two runs",
       picture({"....########", "#####...####"}),
       true,
       {1, 4, 8, 2, 0, 5, 8, 4}},
      {"wholly transparent: every row without runs", picture({"...", "..."}), true, {0, 0}},
      {"wholly opaque: nothing to skip", picture({"####", "####"}), false, {}},
      {"under a quarter transparent", picture({"#######.", "########"}), false, {}},
      {"runs under four pixels on average", picture({"##..##..", "#.#.#.#."}), false, {}},
      {"width 0", make_image(0, 5, {}), false, {}},
      {"height 0", make_image(5, 0, {}), false, {}},
  };
  // The widest image a header holds, its run reaching the last column.
  std::vector<uint32_t> widest(65535, 0x00ABCDEFu);
  std::fill(widest.begin(), widest.begin() + 20000, kTransparent);
  cases.push_back({"the widest image", make_image(65535, 1, widest), true, {1, 20000, 45535}});
  for (const Case& c : cases) {
    std::vector<uint16_t> runs{7, 7, 7};  // whatever was there before goes
    EXPECT_EQ(find_opaque_runs(c.image.data(), runs), c.made) << c.what;
    EXPECT_EQ(runs, c.runs) << c.what;
  }
  std::vector<uint16_t> runs{7};
  EXPECT_FALSE(find_opaque_runs(nullptr, runs));
  EXPECT_TRUE(runs.empty());
}

using KeyedRunsDraw = void (*)(const uint32_t*, const uint16_t*, int, int);
using BlendedRunsDraw = void (*)(const uint32_t*, const uint16_t*, int, int, int);

struct RunDraws {
  const char* name;
  KeyedRunsDraw keyed;
  BlendedRunsDraw blended;
};

std::vector<RunDraws> every_run_draw() {
  std::vector<RunDraws> draws = {{"chosen", blit_keyed_runs, blit_blended_runs},
                                 {"plain", draw_keyed_runs_plain, draw_blended_runs_plain}};
#if ZORBLAX_X86_BLITS
  draws.push_back({"sse2", draw_keyed_runs_sse2, draw_blended_runs_sse2});
#endif
  return draws;
}

// Sprites of runs and gaps of random lengths, with random colours and fourth bytes, wholly on
// the page and past each edge: every draw with the table leaves the page the plain draw without
// one leaves, for every alpha the draws treat apart.
TEST(OpaqueRuns, EveryDrawWithATableLeavesThePageOfThePlainDraw) {
  constexpr int kW = 48, kH = 14;
  std::mt19937 random(4711);
  std::vector<uint32_t> start(size_t{kW} * kH);
  for (uint32_t& pixel : start) pixel = static_cast<uint32_t>(random());
  int tables = 0;
  for (int width = 1; width <= 40; ++width) {
    for (int height : {1, 2, 3, 6}) {
      for (int pattern = 0; pattern < 3; ++pattern) {
        const int longest_run = 1 + pattern * 6;  // runs of 1, up to 7 and up to 13 pixels
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
        size_t i = 0;
        bool opaque = random() % 2 == 0;
        while (i < pixels.size()) {
          const size_t length = 1 + random() % (opaque ? longest_run : 5);
          for (size_t n = 0; n < length && i < pixels.size(); ++n, ++i) {
            const uint32_t colour = static_cast<uint32_t>(random());
            pixels[i] = opaque ? colour : (colour & 0xFF000000u) | kTransparent;
          }
          opaque = !opaque;
        }
        const std::vector<uint32_t> image =
            make_image(static_cast<uint32_t>(width), static_cast<uint32_t>(height), pixels);
        std::vector<uint16_t> runs;
        if (!find_opaque_runs(image.data(), runs)) continue;
        ++tables;
        const std::pair<int, int> positions[] = {
            {3, 2},  {kW - width, kH - height}, {-1, 4},     {kW - width + 1, 0},
            {5, -1}, {2, kH - height + 1},      {-width, 0}, {kW, 3},
        };
        for (int alpha : {255, 1, 128, 254, 0, 300}) {
          for (const auto& [x, y] : positions) {
            reset_pages(kW, kH, 1);
            std::copy(start.begin(), start.end(), work_pixels());
            if (alpha == 255) {
              draw_keyed_plain(image.data(), x, y);
            } else {
              draw_blended_plain(image.data(), x, y, alpha);
            }
            const std::vector<uint32_t> expected = work_page_copy();
            for (const RunDraws& draw : every_run_draw()) {
              std::copy(start.begin(), start.end(), work_pixels());
              if (alpha == 255) {
                draw.keyed(image.data(), runs.data(), x, y);
              } else {
                draw.blended(image.data(), runs.data(), x, y, alpha);
              }
              if (work_page_copy() != expected) {
                ADD_FAILURE() << draw.name << " " << width << "x" << height << " pattern "
                              << pattern << " at " << x << "," << y << " alpha " << alpha;
              }
            }
          }
        }
      }
    }
  }
  // Most of the sprites with longer runs make a table; without them the test would prove
  // nothing.
  EXPECT_GT(tables, 150);
}

}  // namespace
