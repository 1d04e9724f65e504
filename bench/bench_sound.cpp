// What sound costs: play_sound and hold_sound on the game thread of the real SDL platform (with
// SDL's dummy audio driver, so a device is open and its callback drains the requests), and the
// mixer's work for one callback buffer at 48 kHz with 8 and 16 voices playing, and with the
// busiest music track under them, also as a share of one core; and reading the music once. The
// frame rate with sound on and off is measured on the whole program by bench/run-program-bench.sh.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/internal/mixer.h"
#include "platform/internal/music.h"
#include "platform/internal/wav.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_platform.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kCallbackFrames = 512;

std::string shipped_sound(const char* name) {
  return (fs::canonical("/proc/self/exe").parent_path().parent_path() / "content" / "sound" /
          (std::string(name) + ".wav"))
      .string();
}

bool open_sound_device() {
  static const bool open = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return load_sound(0, shipped_sound("shot_light")) && load_sound(1, shipped_sound("saucer")) &&
           sound_device_open();
  }();
  return open;
}

void BM_PlaySound(benchmark::State& state) {
  if (!open_sound_device()) {
    state.SkipWithError("no audio device");
    return;
  }
  for (auto _ : state) play_sound(0);
}
BENCHMARK(BM_PlaySound);

void BM_HoldSound(benchmark::State& state) {
  if (!open_sound_device()) {
    state.SkipWithError("no audio device");
    return;
  }
  for (auto _ : state) hold_sound(1);
}
BENCHMARK(BM_HoldSound);

// Mixes one callback's buffer an iteration; the counter core_percent is the share of a core
// that mixing takes: the seconds of mixing for each hundredth of the buffer's playing time.
void time_callbacks(benchmark::State& state, Mixer& mixer) {
  std::vector<int16_t> out(kCallbackFrames);
  for (auto _ : state) {
    mixer.mix(out.data(), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  const double buffer_seconds = static_cast<double>(kCallbackFrames) / kSoundRate;
  state.counters["core_percent"] =
      benchmark::Counter(buffer_seconds / 100, benchmark::Counter::kIsIterationInvariantRate |
                                                   benchmark::Counter::kInvert);
}

// One callback's buffer with `voices` sounds playing; the share of a core is the buffer's time
// over the 10.7 ms of sound it holds.
void BM_MixCallback(benchmark::State& state) {
  const auto voices = static_cast<int>(state.range(0));
  std::vector<int16_t> clip;
  if (read_wav(shipped_sound("alien_destroyed"), clip).fault != WavFault::kNone) {
    state.SkipWithError("no sound file");
    return;
  }
  Mixer mixer;
  for (int v = 0; v < voices; ++v) mixer.start(v, clip.data(), clip.size(), true);
  time_callbacks(state, mixer);
}
BENCHMARK(BM_MixCallback)->Arg(8)->Arg(16);

// The shipped music, read from the built content directory as the game reads it.
const MusicLibrary& shipped_music() {
  static const MusicLibrary library = [] {
    const fs::path home = fs::current_path();
    fs::current_path(fs::canonical("/proc/self/exe").parent_path().parent_path() / "content");
    MusicLibrary read = load_music_library();
    fs::current_path(home);
    return read;
  }();
  return library;
}

// Reading the list and every track once, as the first play_music does at the title.
void BM_LoadMusicLibrary(benchmark::State& state) {
  const fs::path home = fs::current_path();
  fs::current_path(fs::canonical("/proc/self/exe").parent_path().parent_path() / "content");
  for (auto _ : state) benchmark::DoNotOptimize(load_music_library());
  fs::current_path(home);
}
BENCHMARK(BM_LoadMusicLibrary)->Unit(benchmark::kMicrosecond);

// One callback's buffer of the busiest track (the fifth level's five voices), alone and under
// `voices` effects, as a share of a core.
void BM_MixMusic(benchmark::State& state) {
  const MusicTrack* track = shipped_music().find("level5");
  std::vector<int16_t> clip;
  if (track == nullptr ||
      read_wav(shipped_sound("alien_destroyed"), clip).fault != WavFault::kNone) {
    state.SkipWithError("no shipped music");
    return;
  }
  Mixer mixer;
  mixer.play_music(track);
  for (int v = 0; v < state.range(0); ++v) mixer.start(v, clip.data(), clip.size(), true);
  time_callbacks(state, mixer);
}
BENCHMARK(BM_MixMusic)->Arg(0)->Arg(8);

}  // namespace

BENCHMARK_MAIN();
