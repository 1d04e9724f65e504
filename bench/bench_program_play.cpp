// The whole play loop as the player gets it, built twice from this one file: once on the real
// SDL window and once on the scripted platform, so the two frame rates show what presenting
// costs. With --memory the SDL build plays a whole game and reports its peak memory instead.
//
// The game code is left untouched: a platform probe watches set_pages (to see frames), answers
// key_held (to play) and watches open_screen (to take SDL's own memory as the baseline); in the
// scripted build it also answers read_clock, so that on both platforms the game runs in real
// time and plays the same game. SDL's own calls are timed through link wraps of their C names.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/internal/pages.h"
#include "platform/internal/probe.h"
#include "platform/platform.h"
#include "play/play_game.h"
#include "playfield/formation.h"
#include "playfield/ship.h"
#include "shell/program.h"
#include "state/game_state.h"

#ifdef ZORBLAX_BENCH_SCRIPT
#include "platform/script/script_platform.h"
#else
#include "platform/sdl/sdl_platform.h"
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

#ifdef ZORBLAX_BENCH_SCRIPT
constexpr const char* kPlatform = "script";
#else
constexpr const char* kPlatform = "sdl";
#endif

constexpr int kBannerKey = 30;       // a key with no meaning in play, to dismiss the level banner
constexpr double kSweepSeconds = 2;  // each way
constexpr int kWarmUpFrames = 200;
constexpr int kDefaultFrames = 200000;
// In the memory run each level is played for real this long before its aliens are struck
// down, and the ending is cut short after this long.
constexpr double kLevelPlaySeconds = 2;
constexpr double kEndingSeconds = 1;
constexpr int32_t kEndingLevel = 6;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The programmatic player. It holds fire and sweeps left and right during play, taps a key to
// dismiss each level banner, keeps the ship's lives up so that a measurement is never cut short
// by a game over, and holds Escape once it is told to stop.
struct Bot {
  enum class Phase { kQuiet, kBanner, kPlay };
  Phase phase = Phase::kQuiet;
  int banner_key_reads = 0;
  bool escape = false;
  Clock::time_point play_start = Clock::now();

  int held(int code) {
    switch (phase) {
      case Phase::kQuiet:
        return 0;
      case Phase::kBanner:
        // The banner first waits for every key to be up, then for one to go down: the tap
        // shows on the second look at the key, once the release wait has seen it up.
        if (code != kBannerKey) return 0;
        if (++banner_key_reads < 2) return 0;
        phase = Phase::kQuiet;
        return 1;
      case Phase::kPlay:
        break;
    }
    if (code == kKeyEscape) return escape ? 1 : 0;
    if (code == kKeySpace) return 1;
    const bool going_left = static_cast<long>(seconds_since(play_start) / kSweepSeconds) % 2 == 0;
    if (code == kKeyLeft) return going_left ? 1 : 0;
    if (code == kKeyRight) return going_left ? 0 : 1;
    return 0;
  }
};

GameState g_state;
Bot g_bot;

// What each frame does besides playing; set by the run in progress.
void (*g_on_frame)() = nullptr;

bool g_memory_run = false;
long g_baseline_rss_kib = -1;
long g_baseline_hwm_kib = -1;

long status_kib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t length = std::strlen(field);
  while (std::getline(status, line)) {
    if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
      return std::strtol(line.c_str() + length + 1, nullptr, 10);
  }
  return -1;
}

// The built content sits beside the bench directory: <build>/content.
bool enter_built_content() {
  std::error_code error;
  const fs::path dir =
      fs::canonical("/proc/self/exe", error).parent_path().parent_path() / "content";
  if (error || !fs::exists(dir / "data" / "sprites.txt")) return false;
  fs::current_path(dir, error);
  return !error;
}

void start_platform() {
#ifdef ZORBLAX_BENCH_SCRIPT
  reset_script_platform(Script{});
#endif
}

// The same game on both platforms: same seed, same player.
void start_game_state() {
  g_state = GameState{};
  init_game(g_state);
  seed_random(1);
  g_bot = Bot{};
}

void keep_ship_alive() {
  if (g_state.ship && g_state.ship->lives < 3) g_state.ship->lives = 3;
}

std::string renderer_name() {
#ifdef ZORBLAX_BENCH_SCRIPT
  return "none";
#else
  SDL_Window* window = SDL_GetWindowFromID(screen_view().window_id);
  SDL_Renderer* renderer = window ? SDL_GetRenderer(window) : nullptr;
  SDL_RendererInfo info{};
  if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) return "none";
  return info.name;
#endif
}

double g_frame_seconds = 0;
int g_frames_measured = 0;
std::string g_renderer;

benchmark::State* g_bench = nullptr;
int g_frames = 0;
bool g_measuring = false;
Clock::time_point g_start;

void measure_frame() {
  keep_ship_alive();
  if (!g_measuring) return;
  ++g_frames;
  if (g_frames < kWarmUpFrames) return;
  if (g_frames == kWarmUpFrames) g_start = Clock::now();
  if (!g_bench->KeepRunning()) {
    g_frames_measured = g_frames - kWarmUpFrames;
    g_frame_seconds = seconds_since(g_start) / g_frames_measured;
    g_measuring = false;
    g_bot.escape = true;
  }
}

// Counted while frames are measured, to show what the platform is asked for per frame.
int64_t g_clock_reads = 0;

struct SdlCallStats {
  const char* name;
  int64_t calls = 0;
  double seconds = 0;
};
enum SdlCall { kPump, kUpdate, kPresent, kSurfacePresent, kSdlCallCount };
SdlCallStats g_sdl_calls[kSdlCallCount] = {
    {"SDL_PumpEvents"}, {"SDL_UpdateTexture"}, {"SDL_RenderPresent"}, {"SDL_UpdateWindowSurface"}};

struct SdlCallTimer {
  explicit SdlCallTimer(SdlCallStats& counted) : stats(counted), begin(Clock::now()) {}
  ~SdlCallTimer() {
    if (!g_measuring) return;
    ++stats.calls;
    stats.seconds += seconds_since(begin);
  }
  SdlCallStats& stats;
  Clock::time_point begin;
};

void print_platform_costs() {
  if (g_frames_measured <= 0) return;
  const double total = g_frame_seconds * g_frames_measured;
  std::printf("read_clock calls a frame: %.1f\n",
              static_cast<double>(g_clock_reads) / g_frames_measured);
  for (const SdlCallStats& call : g_sdl_calls) {
    if (call.calls == 0) continue;
    std::printf("%-18s %8lld calls, %7.1f us each, %5.1f%% of the measured time\n", call.name,
                static_cast<long long>(call.calls),
                call.seconds / static_cast<double>(call.calls) * 1e6, 100 * call.seconds / total);
  }
}

// One benchmark iteration is one frame of level 1, from one flip to the next.
void BM_PlayLoop(benchmark::State& st) {
  start_platform();
  start_game_state();
  g_renderer = renderer_name();
  g_bench = &st;
  g_frames = 0;
  g_measuring = true;
  g_on_frame = measure_frame;
  play_game(g_state);
  g_on_frame = nullptr;
  if (g_measuring) st.SkipWithError("the game ended before the frames were measured");
  g_measuring = false;
  st.counters["frames_per_s"] = g_frame_seconds > 0 ? 1 / g_frame_seconds : 0;
  st.SetLabel(std::string(kPlatform) + ", renderer " + g_renderer);
}

// The memory run: a whole game from level 1 through the ending. Every level is played for real
// (bullets, debris, drops) and then its remaining aliens are struck down, which is what moves
// the game on quickly; pools are what grow, and every level builds its own.
int run_memory() {
  start_platform();
  static int frames = 0;
  static int32_t level_seen = 0;
  static Clock::time_point level_start;
  start_game_state();
  g_on_frame = [] {
    ++frames;
    keep_ship_alive();
    if (g_state.level != level_seen) {
      level_seen = g_state.level;
      level_start = Clock::now();
    }
    const double in_level = seconds_since(level_start);
    if (g_state.level >= kEndingLevel) {
      if (in_level > kEndingSeconds) g_bot.escape = true;
      return;
    }
    if (in_level > kLevelPlaySeconds && g_state.formation) {
      for (int32_t i = 1; i <= g_state.formation->count(); ++i) g_state.formation->cells[i].hp = 0;
    }
  };
  play_game(g_state);
  g_on_frame = nullptr;
  const long hwm = status_kib("VmHWM");
  const long rss = status_kib("VmRSS");
  std::printf("memory run: %d frames, reached level %d (%s)\n", frames,
              static_cast<int>(g_state.level),
              g_state.level >= kEndingLevel ? "the ending" : "not the ending");
  std::printf("rss_after_open_screen_kib %ld\n", g_baseline_rss_kib);
  std::printf("hwm_after_open_screen_kib %ld\n", g_baseline_hwm_kib);
  std::printf("hwm_end_kib %ld\n", hwm);
  std::printf("rss_end_kib %ld\n", rss);
  std::printf("game_peak_beyond_sdl_kib %ld\n", hwm - g_baseline_rss_kib);
  return g_state.level >= kEndingLevel ? 0 : 1;
}

void on_pages_set(int work, int visible) {
  if (work == visible) {
    // Only the level banner shows its work page; it wants a key tap.
    if (g_bot.phase == Bot::Phase::kPlay || g_bot.phase == Bot::Phase::kQuiet) {
      g_bot.phase = Bot::Phase::kBanner;
      g_bot.banner_key_reads = 0;
    }
    return;
  }
  if (g_bot.phase == Bot::Phase::kQuiet) {
    if (!g_state.ship) return;  // not in play yet
    g_bot.phase = Bot::Phase::kPlay;
  }
  if (g_bot.phase == Bot::Phase::kPlay && g_on_frame) g_on_frame();
}

// The platform still does its work for each key look (the SDL window takes its events in from
// there); its answer is dropped for the bot's.
int on_key_held(int code, int /*answer*/) {
  return g_bot.held(code);
}

void on_screen_opened(bool /*opened*/) {
  if (g_baseline_rss_kib < 0) {
    g_baseline_rss_kib = status_kib("VmRSS");
    g_baseline_hwm_kib = status_kib("VmHWM");
  }
}

// On the scripted platform the game's clock follows the real one, as on the window; the
// scripted clock would stand still between flips and step a fixed time at each. On the window
// the call only passes through, counted.
double on_clock_read(double reading) {
  if (g_measuring) ++g_clock_reads;
#ifdef ZORBLAX_BENCH_SCRIPT
  (void)reading;
  static const Clock::time_point origin = Clock::now();
  return 3000.25 + seconds_since(origin);
#else
  return reading;
#endif
}

const PlatformProbe g_probe = [] {
  PlatformProbe probe;
  probe.pages_set = on_pages_set;
  probe.key_held = on_key_held;
  probe.screen_opened = on_screen_opened;
  probe.clock_read = on_clock_read;
  return probe;
}();

}  // namespace

#ifndef ZORBLAX_BENCH_SCRIPT
// Where the window's time goes: each of these SDL calls is timed while frames are measured.
// The linker's --wrap joins these names to SDL's, so they are as it spells them.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {
void __real_SDL_PumpEvents();
int __real_SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels,
                             int pitch);
void __real_SDL_RenderPresent(SDL_Renderer* renderer);

void __wrap_SDL_PumpEvents() {
  const SdlCallTimer timer(g_sdl_calls[kPump]);
  __real_SDL_PumpEvents();
}
int __wrap_SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels,
                             int pitch) {
  const SdlCallTimer timer(g_sdl_calls[kUpdate]);
  return __real_SDL_UpdateTexture(texture, rect, pixels, pitch);
}
void __wrap_SDL_RenderPresent(SDL_Renderer* renderer) {
  const SdlCallTimer timer(g_sdl_calls[kPresent]);
  __real_SDL_RenderPresent(renderer);
}
int __real_SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count);
int __real_SDL_UpdateWindowSurface(SDL_Window* window);
int __wrap_SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  const SdlCallTimer timer(g_sdl_calls[kSurfacePresent]);
  return __real_SDL_UpdateWindowSurfaceRects(window, rects, count);
}
int __wrap_SDL_UpdateWindowSurface(SDL_Window* window) {
  const SdlCallTimer timer(g_sdl_calls[kSurfacePresent]);
  return __real_SDL_UpdateWindowSurface(window);
}
}  // extern "C"
// NOLINTEND(bugprone-reserved-identifier)
#endif

int main(int argc, char** argv) {
  if (!enter_built_content()) {
    std::fprintf(stderr, "no built content beside %s\n", argv[0]);
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--memory") == 0) g_memory_run = true;
  }
  set_platform_probe(&g_probe);
  if (g_memory_run) return run_memory();
  benchmark::Initialize(&argc, argv);
  // Both builds must measure the same number of frames; --frames=N sets it.
  int frames = kDefaultFrames;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--frames=", 9) == 0) {
      frames = std::max(1, std::atoi(argv[i] + 9));
      argv[i] = argv[argc - 1];
      --argc;
      --i;
    }
  }
  benchmark::RegisterBenchmark("BM_PlayLoop", BM_PlayLoop)
      ->Iterations(frames)
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_frame_seconds <= 0) return 1;
  std::printf("\nplatform %s, renderer %s: %d frames of level 1, %.1f us a frame\n", kPlatform,
              g_renderer.c_str(), g_frames_measured, g_frame_seconds * 1e6);
  print_platform_costs();
  std::printf("frames_per_s %.1f\n", 1 / g_frame_seconds);
  return 0;
}
