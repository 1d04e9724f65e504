// What one frame of play costs, measured against the least a frame can cost: clearing a page
// and copying one page out, which every frame does in some form. The goal is a whole frame
// within twice that floor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/sprites.h"
#include "platform/pages.h"
#include "platform/platform.h"
#include "platform/script/script_platform.h"
#include "play/play_game.h"
#include "shell/game_state.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kEscape = 1;
constexpr int kSpace = 57;
constexpr int kLeft = 75;
constexpr int kRight = 77;
constexpr int kTapKey = 30;
constexpr int kWarmUpFrames = 20;
constexpr int kFrames = 4000;

double g_frame_seconds = 0;
double g_floor_seconds = 0;
double g_clear_box_seconds = 0;
bool g_shipped_content = false;

// The built content sits beside the bench directory: <build>/content.
fs::path content_directory() {
  return fs::canonical("/proc/self/exe").parent_path().parent_path() / "content";
}

bool has_shipped_content() {
  return fs::exists(content_directory() / "data" / "sprites.txt");
}

// Without built content, a stand-in of the same shape: 36 sets of game-like sizes, one weapon,
// and a level 1 of 11 x 5 aliens.
fs::path write_stand_in_content() {
  const fs::path dir = fs::temp_directory_path() / "zorblax_bench_frame";
  fs::create_directories(dir / "data");
  std::ofstream(dir / "data" / "weapon.txt") << "1\nGun, 21, 1, 7, 0, 0.25, 200\n";
  std::string level = "11, 5\n";
  for (int i = 0; i < 55; ++i) level += "16, 1,\n";
  std::ofstream(dir / "data" / "m0.txt") << level;
  return dir;
}

void fill_stand_in_sprites(GameState& state) {
  state.sprites.clear();
  state.sprites.resize(37);
  state.sprites[0].last_frame = 36;
  for (int32_t s = 1; s <= 36; ++s) {
    const uint32_t w = (s == 7 || s == 8 || s == 3) ? 4 : (s == 9 || s == 10) ? 8 : 16;
    const uint32_t h = w;
    const int16_t frames = s == 9 ? 26 : s == 10 ? 11 : 2;
    SpriteSet& set = state.sprites[s];
    const size_t slot = w * h + 1;
    set.frames.assign(slot * frames, 0);
    for (int16_t f = 0; f < frames; ++f) {
      uint32_t* image = set.frames.data() + slot * f;
      image[0] = image_header(w, h);
      // A ring of transparency around a solid body, as real sprites have.
      for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
          const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
          image[1 + y * w + x] = edge ? kTransparent : 0x40A0E0u + static_cast<uint32_t>(s);
        }
      }
      set.frame_images.push_back(image);
    }
    set.width = w;
    set.height = h;
    set.last_frame = static_cast<int16_t>(frames - 1);
    set.frame_time = static_cast<float>(read_clock());
  }
}

// The player holds fire and sweeps left and right, so bullets, hits and debris are in play;
// taps of a key without meaning dismiss any banner.
Script player_script() {
  Script script;
  auto add = [&](double t, ScriptEvent::Kind kind, int code) {
    script.events.push_back(ScriptEvent{t, kind, code, 0, 0});
  };
  for (double t = 0; t < 600; t += 0.25) {
    add(t + 0.05, ScriptEvent::Kind::kDown, kTapKey);
    add(t + 0.10, ScriptEvent::Kind::kUp, kTapKey);
  }
  add(0.5, ScriptEvent::Kind::kDown, kSpace);
  for (double t = 0.5; t < 600; t += 4) {
    add(t, ScriptEvent::Kind::kDown, kLeft);
    add(t + 2, ScriptEvent::Kind::kUp, kLeft);
    add(t + 2, ScriptEvent::Kind::kDown, kRight);
    add(t + 4, ScriptEvent::Kind::kUp, kRight);
  }
  std::stable_sort(script.events.begin(), script.events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
  return script;
}

// One benchmark iteration is one frame: the time from one flip to the next.
void BM_PlayFrame(benchmark::State& st) {
  const fs::path previous = fs::current_path();
  g_shipped_content = has_shipped_content();
  fs::current_path(g_shipped_content ? content_directory() : write_stand_in_content());
  reset_script_platform(player_script());
  static GameState state;
  state = GameState{};
  if (g_shipped_content) {
    init_game(state);
  } else {
    state.screen_w = 320;
    state.screen_h = 240;
    set_screen_mode(state);
    fill_stand_in_sprites(state);
  }

  int flips = 0;
  bool running = true;
  Clock::time_point start;
  set_flip_hook([&] {
    if (!running || work_page() == visible_page()) return;
    if (++flips < kWarmUpFrames) return;
    if (flips == kWarmUpFrames) start = Clock::now();
    if (!st.KeepRunning()) {
      g_frame_seconds =
          std::chrono::duration<double>(Clock::now() - start).count() / st.iterations();
      running = false;
      script_key(kEscape, true);
    }
  });
  try {
    play_game(state);
  } catch (const ScriptEnd&) {
  }
  set_flip_hook(nullptr);
  if (running) st.SkipWithError("the game ended before the frames were measured");
  st.counters["frames_per_s"] = g_frame_seconds > 0 ? 1 / g_frame_seconds : 0;
  st.SetLabel(g_shipped_content ? "shipped content" : "stand-in content");
  fs::current_path(previous);
  if (!g_shipped_content) fs::remove_all(fs::temp_directory_path() / "zorblax_bench_frame");
}
BENCHMARK(BM_PlayFrame)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

// The memory-bound floor of a frame: one page cleared and one page copied out.
void BM_PageClearAndCopy(benchmark::State& st) {
  reset_script_platform(Script{});
  open_screen(320, 240, 32, 2, 0);
  set_pages(1, 0);
  std::vector<uint32_t> copy(static_cast<size_t>(page_width()) * page_height());
  const auto start = Clock::now();
  for (auto _ : st) {
    clear_page();
    std::memcpy(copy.data(), page_pixels(1), copy.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  g_floor_seconds = std::chrono::duration<double>(Clock::now() - start).count() / st.iterations();
}
BENCHMARK(BM_PageClearAndCopy)->Unit(benchmark::kMicrosecond);

// The frame clears its page with a black box of the whole screen; this is what that box
// costs next to clear_page, the same pixels written.
void BM_FrameClearBox(benchmark::State& st) {
  reset_script_platform(Script{});
  open_screen(320, 240, 32, 2, 0);
  set_pages(1, 0);
  const auto start = Clock::now();
  for (auto _ : st) {
    fill_box(0, 0, 319, 239, 0);
    benchmark::ClobberMemory();
  }
  g_clear_box_seconds =
      std::chrono::duration<double>(Clock::now() - start).count() / st.iterations();
}
BENCHMARK(BM_FrameClearBox)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_frame_seconds > 0 && g_floor_seconds > 0) {
    std::printf(
        "\nlevel 1, %s: %.1f us a frame (%.0f frames/s); page clear + copy: %.1f us; "
        "frame / floor = %.2f (goal: at most 2)\n",
        g_shipped_content ? "shipped content" : "stand-in content", g_frame_seconds * 1e6,
        1 / g_frame_seconds, g_floor_seconds * 1e6, g_frame_seconds / g_floor_seconds);
    std::printf("of which the frame's clearing box: %.1f us\n", g_clear_box_seconds * 1e6);
  }
  return 0;
}
