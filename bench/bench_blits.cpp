// How the game's software blits compare with SDL2's own blitter, measured in the same run on
// the same 320 x 240 page: small key-coloured sprites drawn at many positions, the way the
// play loop draws them, plus the page clear. Prints ns per sprite and the ratios at the end.
//
// Two kinds of sprite: random noise of a few sizes (a quarter transparent at random, the worst
// case for SDL's run-length coding), and every shipped sprite set at its real size with all its
// frames, which is what the game actually draws.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "assets/data_file.h"
#include "assets/sprites.h"
#include "platform/blit/blit_paths.h"
#include "platform/internal/pages.h"
#include "platform/platform.h"
#include "platform/script/script_platform.h"
#include "state/game_state.h"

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
    draw(BlitSpan{work_pixels() + static_cast<ptrdiff_t>(p.y) * kPageWidth + p.x, kPageWidth,
                  sprite.image.data() + 1, width, width, height});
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
    auto* row = reinterpret_cast<uint32_t*>(static_cast<char*>(surface->pixels) +
                                            static_cast<ptrdiff_t>(y) * surface->pitch);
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
  std::vector<uint32_t> page(static_cast<size_t>(kPageWidth) * kPageHeight);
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

// ---- The shipped sprites -------------------------------------------------------------------

struct ShippedSet {
  std::string name;
  std::vector<const uint32_t*> frames;
  std::vector<const uint16_t*> runs;  // each frame's table of opaque runs, as the game draws it
  int width = 0;
  int height = 0;
  bool blended = false;  // drawn blended by the game: the spark and the ship's hit flash
};

GameState g_shipped;
std::vector<ShippedSet> g_sets;

// The built content sits beside the bench directory: <build>/content.
void load_shipped_sets() {
  namespace fs = std::filesystem;
  const fs::path content = fs::canonical("/proc/self/exe").parent_path().parent_path() / "content";
  if (!fs::exists(content / "data" / "sprites.txt")) return;
  const fs::path previous = fs::current_path();
  fs::current_path(content);
  reset_script_platform(Script{});
  load_sprites(g_shipped);
  DataFile list("data\\sprites.txt");
  const int32_t count = std::min(next_data_integer(list), sprite_count(g_shipped));
  for (int32_t i = 1; i <= count; ++i) {
    ShippedSet set;
    set.name = next_data_token(list);
    next_data_token(list);
    const SpriteSet& sprites = g_shipped.sprites[static_cast<size_t>(i)];
    for (const uint32_t* image : sprites.frame_images) {
      if (!image || image_width(image) == 0) continue;
      set.runs.push_back(frame_runs(sprites, set.frames.size()));
      set.frames.push_back(image);
    }
    if (set.frames.empty()) continue;
    set.width = static_cast<int>(sprites.width);
    set.height = static_cast<int>(sprites.height);
    set.blended = i == kExplosionSet || i == kHitFlashSet;
    g_sets.push_back(std::move(set));
  }
  fs::current_path(previous);
}

std::vector<SDL_Point> positions_for(const ShippedSet& set) {
  std::mt19937 random(static_cast<unsigned>(set.width * 131 + set.height));
  std::vector<SDL_Point> positions;
  positions.reserve(kPositions);
  for (int i = 0; i < kPositions; ++i) {
    positions.push_back({static_cast<int>(random() % (kPageWidth - set.width + 1)),
                         static_cast<int>(random() % (kPageHeight - set.height + 1))});
  }
  return positions;
}

// Frames are drawn in turn, as an animated set shows them. The frame number is counted round
// rather than taken as a remainder: a division costs more than a tiny sprite's pixels and
// would be timed on both sides, shrinking the very difference being measured.
size_t next_frame(size_t frame, size_t count) {
  return frame + 1 == count ? 0 : frame + 1;
}

template <typename Draw>
void run_shipped(benchmark::State& state, const ShippedSet& set, Draw draw) {
  ensure_pages();
  const std::vector<SDL_Point> positions = positions_for(set);
  size_t i = 0;
  size_t frame = 0;
  for (auto _ : state) {
    const SDL_Point p = positions[i++ % kPositions];
    draw(set.frames[frame], set.runs[frame], p.x, p.y);
    frame = next_frame(frame, set.frames.size());
  }
  benchmark::DoNotOptimize(work_pixels()[0]);
}

// SDL at its best for a key-coloured sprite: colour key with RLE; for a blend, alpha mod on
// top. `argb` gives both sides a fourth byte, which sends SDL down its slow general path.
void run_shipped_sdl(benchmark::State& state, const ShippedSet& set, bool blend, bool argb) {
  const Uint32 format = argb ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888;
  SDL_Surface* page = make_surface(kPageWidth, kPageHeight, format);
  std::vector<SDL_Surface*> frames;
  for (const uint32_t* image : set.frames) {
    SDL_Surface* surface = make_surface(set.width, set.height, format);
    for (int y = 0; y < set.height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<char*>(surface->pixels) +
                                              static_cast<ptrdiff_t>(y) * surface->pitch);
      for (int x = 0; x < set.width; ++x) row[x] = image[1 + y * set.width + x] | 0xFF000000u;
    }
    SDL_SetColorKey(surface, SDL_TRUE, kTransparent | 0xFF000000u);
    SDL_SetSurfaceRLE(surface, 1);
    if (blend) SDL_SetSurfaceAlphaMod(surface, kAlpha);
    SDL_SetSurfaceBlendMode(surface, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    frames.push_back(surface);
  }
  const std::vector<SDL_Point> positions = positions_for(set);
  size_t i = 0;
  size_t frame = 0;
  for (auto _ : state) {
    const SDL_Point p = positions[i++ % kPositions];
    SDL_Rect to{p.x, p.y, 0, 0};
    SDL_BlitSurface(frames[frame], nullptr, page, &to);
    frame = next_frame(frame, frames.size());
  }
  benchmark::DoNotOptimize(static_cast<uint32_t*>(page->pixels)[0]);
  for (SDL_Surface* surface : frames) SDL_FreeSurface(surface);
  SDL_FreeSurface(page);
}

// Every draw a shipped set is timed with, each taking the frame's table of opaque runs where
// the loader made one, as the game's draws do: "ours" is whatever blit_keyed_runs and
// blit_blended_runs chose for this processor, "plain" the loops of other processors, and on
// x86-64 each instruction set on its own, so that a machine with the wider ones still shows
// what one without them gets. AVX2 and AVX-512 have no draw with runs (blit_paths.h says why).
using KeyedRunsDraw = void (*)(const uint32_t* image, const uint16_t* runs, int x, int y);
using BlendedRunsDraw = void (*)(const uint32_t* image, const uint16_t* runs, int x, int y,
                                 int alpha);

struct ShippedDraw {
  const char* name;
  KeyedRunsDraw keyed;
  BlendedRunsDraw blended;
};

template <void (*Keyed)(const uint32_t*, int, int),
          void (*KeyedRuns)(const uint32_t*, const uint16_t*, int, int)>
void keyed_with_runs(const uint32_t* image, const uint16_t* runs, int x, int y) {
  if (runs) return KeyedRuns(image, runs, x, y);
  Keyed(image, x, y);
}

template <void (*Blended)(const uint32_t*, int, int, int),
          void (*BlendedRuns)(const uint32_t*, const uint16_t*, int, int, int)>
void blended_with_runs(const uint32_t* image, const uint16_t* runs, int x, int y, int alpha) {
  if (runs) return BlendedRuns(image, runs, x, y, alpha);
  Blended(image, x, y, alpha);
}

std::vector<ShippedDraw> shipped_draws() {
  std::vector<ShippedDraw> draws = {
      {"ours", blit_keyed_runs, blit_blended_runs},
      {"plain", keyed_with_runs<draw_keyed_plain, draw_keyed_runs_plain>,
       blended_with_runs<draw_blended_plain, draw_blended_runs_plain>}};
#if ZORBLAX_X86_BLITS
  if (cpu_has_avx512()) {
    draws.push_back(
        {"avx512",
         [](const uint32_t* im, const uint16_t*, int x, int y) { draw_keyed_avx512(im, x, y); },
         [](const uint32_t* im, const uint16_t*, int x, int y, int alpha) {
           draw_blended_avx512(im, x, y, alpha);
         }});
  }
  if (cpu_has_avx2()) {
    draws.push_back(
        {"avx2",
         [](const uint32_t* im, const uint16_t*, int x, int y) { draw_keyed_avx2(im, x, y); },
         [](const uint32_t* im, const uint16_t*, int x, int y, int alpha) {
           draw_blended_avx2(im, x, y, alpha);
         }});
  }
  draws.push_back({"sse2", keyed_with_runs<draw_keyed_sse2, draw_keyed_runs_sse2>,
                   blended_with_runs<draw_blended_sse2, draw_blended_runs_sse2>});
#endif
  return draws;
}

void register_shipped() {
  for (const ShippedSet& set : g_sets) {
    const ShippedSet* s = &set;
    const std::string n = "/" + set.name;
    for (const ShippedDraw& draw : shipped_draws()) {
      const auto keyed = draw.keyed;
      benchmark::RegisterBenchmark(
          ("shipped_keyed_" + std::string(draw.name) + n).c_str(),
          [s, keyed](benchmark::State& st) { run_shipped(st, *s, keyed); });
    }
    benchmark::RegisterBenchmark(("shipped_keyed_sdl_rle" + n).c_str(), [s](benchmark::State& st) {
      run_shipped_sdl(st, *s, false, false);
    });
    if (!set.blended) continue;
    for (const ShippedDraw& draw : shipped_draws()) {
      const auto blended = draw.blended;
      benchmark::RegisterBenchmark(
          ("shipped_blended_" + std::string(draw.name) + n).c_str(),
          [s, blended](benchmark::State& st) {
            run_shipped(st, *s, [blended](const uint32_t* im, const uint16_t* runs, int x, int y) {
              blended(im, runs, x, y, kAlpha);
            });
          });
    }
    benchmark::RegisterBenchmark(
        ("shipped_blended_sdl_xrgb" + n).c_str(),
        [s](benchmark::State& st) { run_shipped_sdl(st, *s, true, false); });
    benchmark::RegisterBenchmark(
        ("shipped_blended_sdl_argb" + n).c_str(),
        [s](benchmark::State& st) { run_shipped_sdl(st, *s, true, true); });
  }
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
    return median_of(found->second);
  }

  // SDL's time over ours, one ratio per repetition: the n-th runs of the two, which random
  // interleaving puts close together in time, are taken as a pair.
  std::vector<double> ratios(const std::string& theirs, const std::string& ours) const {
    const auto a = samples.find(theirs);
    const auto b = samples.find(ours);
    std::vector<double> out;
    if (a == samples.end() || b == samples.end()) return out;
    for (size_t i = 0; i < std::min(a->second.size(), b->second.size()); ++i) {
      if (b->second[i] > 0) out.push_back(a->second[i] / b->second[i]);
    }
    return out;
  }

  static double median_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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
  load_shipped_sets();
  register_shipped();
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
  if (!g_sets.empty()) {
    // The median ratio of the repetitions and, with more than one, their lowest and highest.
    const auto cell = [&](const std::string& theirs, const std::string& ours) {
      const std::vector<double> r = reporter.ratios(theirs, ours);
      char text[32] = "-";
      if (r.size() == 1) {
        std::snprintf(text, sizeof text, "x%.2f", r[0]);
      } else if (!r.empty()) {
        const auto [low, high] = std::minmax_element(r.begin(), r.end());
        std::snprintf(text, sizeof text, "x%.2f %.2f-%.2f", RatioReporter::median_of(r), *low,
                      *high);
      }
      return std::string(text);
    };
    const std::vector<ShippedDraw> draws = shipped_draws();
    std::printf(
        "\nthe shipped sprites, all frames in turn: SDL ns / ours ns, how many times faster "
        "ours is\n(median of the repetitions, then their lowest and highest)\n");
    for (const char* kind : {"keyed", "blended"}) {
      const bool keyed = kind[0] == 'k';
      const std::string sdl = keyed ? "shipped_keyed_sdl_rle" : "shipped_blended_sdl_xrgb";
      std::printf("\n  %-7s vs SDL %s\n  %-13s %7s", kind, keyed ? "RLE" : "XRGB", "set", "size");
      for (const ShippedDraw& draw : draws) std::printf(" %17s", draw.name);
      if (!keyed) std::printf(" %17s", "ours vs ARGB");
      std::printf("\n");
      for (const ShippedSet& set : g_sets) {
        if (!keyed && !set.blended) continue;
        const std::string n = "/" + set.name;
        // A set the filter left out has no times.
        if (reporter.ratios(sdl + n, "shipped_" + std::string(kind) + "_ours" + n).empty())
          continue;
        const std::string size = std::to_string(set.width) + "x" + std::to_string(set.height);
        std::printf("  %-13s %7s", set.name.c_str(), size.c_str());
        for (const ShippedDraw& draw : draws) {
          std::printf(" %17s",
                      cell(sdl + n, "shipped_" + std::string(kind) + "_" + draw.name + n).c_str());
        }
        if (!keyed) {
          std::printf(" %17s",
                      cell("shipped_blended_sdl_argb" + n, "shipped_blended_ours" + n).c_str());
        }
        std::printf("\n");
      }
    }
    std::printf(
        "  goals: keyed x2, plain x1; blended x3 with AVX2, x2 with SSE2 alone, plain x1; "
        "SDL's ARGB blend is its slow general path, no goal\n\n");
  }
  print_ratio(reporter, "clear_memset", "clear_ours", "clear vs memset", 1);
  print_ratio(reporter, "clear_sdl_fill_rect", "clear_ours", "clear vs SDL_FillRect", 1);
  benchmark::Shutdown();
  return 0;
}
