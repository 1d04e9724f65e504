// How the game's software blits compare with SDL2's own blitter, measured in the same run on
// the same 320 x 240 page: small key-coloured sprites drawn at many positions, the way the
// play loop draws them, plus the page clear. Prints ns per sprite and the ratios at the end.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/blit_paths.h"
#include "platform/pages.h"
#include "platform/platform.h"

namespace {

constexpr int kPageWidth = 320;
constexpr int kPageHeight = 240;
constexpr int kPositions = 1024;
constexpr int kAlpha = 128;

struct Sprite {
  std::vector<uint32_t> image;  // header word + pixels
  std::vector<SDL_Point> positions;
};

// About a quarter of the pixels are the transparent colour, the rest random colours with a
// zero fourth byte, as the loader leaves them.
Sprite make_sprite(int width, int height) {
  std::mt19937 random(static_cast<unsigned>(width * 131 + height));
  Sprite sprite;
  sprite.image.push_back(image_header(width, height));
  for (int i = 0; i < width * height; ++i) {
    sprite.image.push_back(random() % 4 == 0 ? kTransparent : random() & 0xFFFFFFu);
  }
  for (int i = 0; i < kPositions; ++i) {
    sprite.positions.push_back({static_cast<int>(random() % (kPageWidth - width + 1)),
                                static_cast<int>(random() % (kPageHeight - height + 1))});
  }
  return sprite;
}

void ensure_pages() {
  if (page_width() != kPageWidth) reset_pages(kPageWidth, kPageHeight, 2);
}

// ---- Ours --------------------------------------------------------------------------------

void keyed_ours(benchmark::State& state) {
  ensure_pages();
  const Sprite sprite =
      make_sprite(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  size_t i = 0;
  for (auto _ : state) {
    const SDL_Point p = sprite.positions[i++ % kPositions];
    blit_keyed(sprite.image.data(), p.x, p.y);
  }
  benchmark::DoNotOptimize(work_pixels()[0]);
}

void blended_ours(benchmark::State& state) {
  ensure_pages();
  const Sprite sprite =
      make_sprite(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  size_t i = 0;
  for (auto _ : state) {
    const SDL_Point p = sprite.positions[i++ % kPositions];
    blit_blended(sprite.image.data(), p.x, p.y, kAlpha);
  }
  benchmark::DoNotOptimize(work_pixels()[0]);
}

// The plain whole draws, which other processors take: beside "ours" they show what the
// vector paths win on x86-64.
void keyed_plain(benchmark::State& state) {
  ensure_pages();
  const Sprite sprite =
      make_sprite(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  size_t i = 0;
  for (auto _ : state) {
    const SDL_Point p = sprite.positions[i++ % kPositions];
    draw_keyed_plain(sprite.image.data(), p.x, p.y);
  }
  benchmark::DoNotOptimize(work_pixels()[0]);
}

void blended_plain(benchmark::State& state) {
  ensure_pages();
  const Sprite sprite =
      make_sprite(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  size_t i = 0;
  for (auto _ : state) {
    const SDL_Point p = sprite.positions[i++ % kPositions];
    draw_blended_plain(sprite.image.data(), p.x, p.y, kAlpha);
  }
  benchmark::DoNotOptimize(work_pixels()[0]);
}

// One path on its own, the clipping done by hand since every position lies inside the page.
template <typename Draw>
void run_path(benchmark::State& state, Draw draw) {
  ensure_pages();
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  const Sprite sprite = make_sprite(width, height);
  size_t i = 0;
  for (auto _ : state) {
    const SDL_Point p = sprite.positions[i++ % kPositions];
    draw(BlitSpan{work_pixels() + p.y * kPageWidth + p.x, kPageWidth, sprite.image.data() + 1,
                  width, width, height});
  }
  benchmark::DoNotOptimize(work_pixels()[0]);
}

void keyed_scalar(benchmark::State& s) {
  run_path(s, [](const BlitSpan& b) { blit_keyed_scalar(b); });
}
// The vector paths exist on x86-64 alone (and not in a ZORBLAX_PORTABLE_BLITS build, whose
// "ours" rows then time the plain draws).
#if ZORBLAX_X86_BLITS
void keyed_sse2(benchmark::State& s) {
  run_path(s, [](const BlitSpan& b) { blit_keyed_sse2(b); });
}
void keyed_avx2(benchmark::State& s) {
  if (!cpu_has_avx2()) return s.SkipWithError("no AVX2");
  run_path(s, [](const BlitSpan& b) { blit_keyed_avx2(b); });
}
#endif
void blended_scalar(benchmark::State& s) {
  run_path(s, [](const BlitSpan& b) { blit_blended_scalar(b, kAlpha); });
}
#if ZORBLAX_X86_BLITS
void blended_sse2(benchmark::State& s) {
  run_path(s, [](const BlitSpan& b) { blit_blended_sse2(b, kAlpha); });
}
void blended_avx2(benchmark::State& s) {
  if (!cpu_has_avx2()) return s.SkipWithError("no AVX2");
  run_path(s, [](const BlitSpan& b) { blit_blended_avx2(b, kAlpha); });
}
#endif

// ---- SDL2 --------------------------------------------------------------------------------

SDL_Surface* make_surface(int width, int height, Uint32 format) {
  return SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
}

// The sprite as an SDL surface with SDL's colour key. The fourth byte is set opaque so that an
// ARGB sprite blends by the surface alpha alone, as ours does.
SDL_Surface* make_sdl_sprite(const Sprite& sprite, Uint32 format) {
  const int width = static_cast<int>(image_width(sprite.image.data()));
  const int height = static_cast<int>(image_height(sprite.image.data()));
  SDL_Surface* surface = make_surface(width, height, format);
  for (int y = 0; y < height; ++y) {
    auto* row =
        reinterpret_cast<uint32_t*>(static_cast<char*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < width; ++x) row[x] = sprite.image[1 + y * width + x] | 0xFF000000u;
  }
  SDL_SetColorKey(surface, SDL_TRUE, kTransparent | 0xFF000000u);
  SDL_SetSurfaceRLE(surface, 1);
  return surface;
}

void run_sdl(benchmark::State& state, Uint32 sprite_format, Uint32 page_format, bool blend) {
  const Sprite sprite =
      make_sprite(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  SDL_Surface* page = make_surface(kPageWidth, kPageHeight, page_format);
  SDL_Surface* surface = make_sdl_sprite(sprite, sprite_format);
  if (blend) {
    SDL_SetSurfaceAlphaMod(surface, kAlpha);
    SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_BLEND);
  } else {
    SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
  }
  size_t i = 0;
  for (auto _ : state) {
    const SDL_Point p = sprite.positions[i++ % kPositions];
    SDL_Rect to{p.x, p.y, 0, 0};
    SDL_BlitSurface(surface, nullptr, page, &to);
  }
  benchmark::DoNotOptimize(static_cast<uint32_t*>(page->pixels)[0]);
  SDL_FreeSurface(surface);
  SDL_FreeSurface(page);
}

void keyed_sdl_rle(benchmark::State& s) {
  run_sdl(s, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ARGB8888, false);
}
// SDL's quickest constant alpha: alpha mod and colour key, RLE, no alpha channel anywhere.
void blended_sdl_xrgb(benchmark::State& s) {
  run_sdl(s, SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGB888, true);
}
// The same on a page like ours, which has a fourth byte.
void blended_sdl_argb(benchmark::State& s) {
  run_sdl(s, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ARGB8888, true);
}

// ---- Clearing the page ---------------------------------------------------------------------

void clear_ours(benchmark::State& state) {
  ensure_pages();
  for (auto _ : state) {
    clear_page();
    benchmark::ClobberMemory();
  }
}

void clear_memset(benchmark::State& state) {
  std::vector<uint32_t> page(kPageWidth * kPageHeight);
  for (auto _ : state) {
    std::memset(page.data(), 0, page.size() * sizeof(uint32_t));
    benchmark::ClobberMemory();
  }
}

void clear_sdl_fill_rect(benchmark::State& state) {
  SDL_Surface* page = make_surface(kPageWidth, kPageHeight, SDL_PIXELFORMAT_ARGB8888);
  for (auto _ : state) {
    SDL_FillRect(page, nullptr, 0);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(page);
}

void sprite_sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"w", "h"});
  for (auto [w, h] : {std::pair{2, 2}, {8, 8}, {16, 8}, {24, 16}}) b->Args({w, h});
}

BENCHMARK(keyed_ours)->Apply(sprite_sizes);
BENCHMARK(keyed_plain)->Apply(sprite_sizes);
BENCHMARK(keyed_scalar)->Apply(sprite_sizes);
#if ZORBLAX_X86_BLITS
BENCHMARK(keyed_sse2)->Apply(sprite_sizes);
BENCHMARK(keyed_avx2)->Apply(sprite_sizes);
#endif
BENCHMARK(keyed_sdl_rle)->Apply(sprite_sizes);
BENCHMARK(blended_ours)->Apply(sprite_sizes);
BENCHMARK(blended_plain)->Apply(sprite_sizes);
BENCHMARK(blended_scalar)->Apply(sprite_sizes);
#if ZORBLAX_X86_BLITS
BENCHMARK(blended_sse2)->Apply(sprite_sizes);
BENCHMARK(blended_avx2)->Apply(sprite_sizes);
#endif
BENCHMARK(blended_sdl_xrgb)->Apply(sprite_sizes);
BENCHMARK(blended_sdl_argb)->Apply(sprite_sizes);
BENCHMARK(clear_ours);
BENCHMARK(clear_memset);
BENCHMARK(clear_sdl_fill_rect);

// Keeps every run's time so the ratios can be printed once all have run. With repetitions
// (which can be interleaved at random) each benchmark's median is taken. The time is the
// thread's CPU time: on a machine shared with other work it leaves out the time the thread
// spent descheduled, which real time would add to whichever benchmark was unlucky.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
        samples[run.run_name.str()].push_back(run.GetAdjustedCPUTime());
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  std::optional<double> median(const std::string& name) const {
    const auto found = samples.find(name);
    if (found == samples.end() || found->second.empty()) return std::nullopt;
    std::vector<double> times = found->second;
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
  }

 private:
  std::map<std::string, std::vector<double>> samples;
};

void print_ratio(const RatioReporter& r, const std::string& theirs, const std::string& ours,
                 const std::string& label, double goal) {
  const std::optional<double> a = r.median(theirs);
  const std::optional<double> b = r.median(ours);
  if (!a || !b) return;
  std::printf("  %-34s %8.1f ns vs %8.1f ns  x%5.2f  (goal x%.0f)\n", label.c_str(), *b, *a,
              *a / *b, goal);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nns per sprite, ours vs SDL2, and how many times faster ours is:\n");
  for (const char* size : {"w:2/h:2", "w:8/h:8", "w:16/h:8", "w:24/h:16"}) {
    const std::string s = size;
    print_ratio(reporter, "keyed_sdl_rle/" + s, "keyed_ours/" + s, "keyed vs SDL RLE " + s, 2);
    print_ratio(reporter, "keyed_sdl_rle/" + s, "keyed_scalar/" + s, "plain keyed vs SDL RLE " + s,
                1);
    print_ratio(reporter, "blended_sdl_xrgb/" + s, "blended_ours/" + s, "blended vs SDL XRGB " + s,
                3);
    print_ratio(reporter, "blended_sdl_argb/" + s, "blended_ours/" + s, "blended vs SDL ARGB " + s,
                10);
  }
  print_ratio(reporter, "clear_memset", "clear_ours", "clear vs memset", 1);
  print_ratio(reporter, "clear_sdl_fill_rect", "clear_ours", "clear vs SDL_FillRect", 1);
  benchmark::Shutdown();
  return 0;
}
