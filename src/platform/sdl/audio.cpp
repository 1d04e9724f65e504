// Sound on the real machine: one audio device opened with the first sound loaded, and the shared
// mixer run in SDL's audio callback. The game thread only ever writes to a lock-free ring (a new
// sound) or an atomic (a held loop), so play_sound never waits, never allocates and costs the
// frame loop a few nanoseconds. No device, or one that will not open: silence, nothing else.
#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#if defined(__linux__)
#include <dlfcn.h>
#endif

#include "platform/internal/mixer.h"
#include "platform/internal/music.h"
#include "platform/internal/wav.h"
#include "platform/sdl/sdl_platform.h"

namespace {

// More requests than this between two callbacks (about ten milliseconds) are dropped.
constexpr uint32_t kRingLength = 64;
constexpr uint16_t kCallbackFrames = 512;

struct Audio {
  SDL_AudioDeviceID device = 0;
  bool tried = false;
  std::array<std::vector<int16_t>, kSoundSlots> clips;
  Mixer mixer;
  // Written by the game thread only (head) and by the callback only (tail).
  std::array<uint8_t, kRingLength> ring{};
  std::atomic<uint32_t> head{0};
  std::atomic<uint32_t> tail{0};
  // Per slot, the performance-counter reading until which its loop is held; 0 for none.
  std::array<std::atomic<uint64_t>, kSoundSlots> held_until{};
  std::atomic<bool> muted{false};
  std::atomic<bool> music_on{true};
  std::atomic<bool> music_paused{false};
  uint64_t hold_ticks = 0;
  // Read on the game thread at the first request and never changed after, so the callback may
  // read any track it has been handed. A request is the track's index (-1 for none) and a count
  // of requests, so the callback sees every change and nothing else.
  bool music_read = false;
  MusicLibrary music;
  std::atomic<uint64_t> music_request{0};
  uint64_t music_seen = 0;
};

Audio audio;
// The one line that says the game plays in silence is written once per run, however often the
// tests open and close the audio.
bool silence_reported = false;

// alsa-lib reports a machine without a sound card on stderr through its own error handler, eight
// lines each time SDL's ALSA backend looks for the default device. SDL then goes on to the next
// backend or to silence, and the game says so in one line of its own. The handler is replaced
// by one that drops the messages, through the very library SDL loads (the same shared object,
// so the same handler); where alsa-lib is not installed there is nothing to quiet. A machine
// whose sound works prints nothing either way.
#if defined(__linux__)
void drop_alsa_message(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/,
                       const char* /*format*/, ...) {}

void quiet_alsa_errors() {
  using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(ErrorHandler);
  void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return;
  const auto set_handler =
      reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler"));
  if (set_handler != nullptr) set_handler(drop_alsa_message);
  // The library stays loaded: SDL's backend opens the same one, and the handler must hold.
}
#else
void quiet_alsa_errors() {}
#endif

void report_silence() {
  if (silence_reported) return;
  silence_reported = true;
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  std::fprintf(stderr, "%s: no sound device, so the game plays without sound (%s)\n",
               window_title(error ? std::string("zorblax") : program.string()).c_str(),
               SDL_GetError());
}

bool is_slot(int sound) {
  return sound >= 0 && sound < kSoundSlots;
}

void start_requested_sounds() {
  const uint32_t head = audio.head.load(std::memory_order_acquire);
  uint32_t tail = audio.tail.load(std::memory_order_relaxed);
  for (; tail != head; ++tail) {
    const int sound = audio.ring[tail % kRingLength];
    const std::vector<int16_t>& clip = audio.clips[static_cast<size_t>(sound)];
    audio.mixer.start(sound, clip.data(), clip.size(), false);
  }
  audio.tail.store(tail, std::memory_order_release);
}

void follow_held_loops() {
  const uint64_t now = SDL_GetPerformanceCounter();
  for (int sound = 0; sound < kSoundSlots; ++sound) {
    const uint64_t until =
        audio.held_until[static_cast<size_t>(sound)].load(std::memory_order_relaxed);
    const bool held = until != 0 && now < until;
    if (held) {
      const std::vector<int16_t>& clip = audio.clips[static_cast<size_t>(sound)];
      audio.mixer.start(sound, clip.data(), clip.size(), true);
    } else if (until != 0) {
      audio.mixer.release(sound);
      // A hold that came in meanwhile wins over the release.
      uint64_t expected = until;
      audio.held_until[static_cast<size_t>(sound)].compare_exchange_strong(
          expected, 0, std::memory_order_relaxed);
    }
  }
}

// The low 32 bits of a request hold the track's index plus one (0 for none), the high bits the
// request's number.
void follow_music_request() {
  const uint64_t request = audio.music_request.load(std::memory_order_acquire);
  if (request == audio.music_seen) return;
  audio.music_seen = request;
  const auto index = static_cast<uint32_t>(request & 0xFFFFFFFFu);
  audio.mixer.play_music(index == 0 ? nullptr : &audio.music.tracks[index - 1]);
}

void SDLCALL mix_callback(void* /*user*/, Uint8* stream, int bytes) {
  start_requested_sounds();
  follow_held_loops();
  follow_music_request();
  audio.mixer.set_muted(audio.muted.load(std::memory_order_relaxed));
  audio.mixer.set_music_on(audio.music_on.load(std::memory_order_relaxed));
  audio.mixer.set_music_paused(audio.music_paused.load(std::memory_order_relaxed));
  audio.mixer.mix(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / 2);
}

// 48 kHz mono 16-bit is asked for and nothing else is accepted: SDL converts to whatever the
// hardware wants, so every sound is converted once, at load, by our own reader.
void open_audio() {
  audio.tried = true;
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    quiet_alsa_errors();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      report_silence();
      return;
    }
  }
  SDL_AudioSpec want{};
  want.freq = kSoundRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kCallbackFrames;
  want.callback = mix_callback;
  SDL_AudioSpec have{};
  audio.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (audio.device == 0) {
    report_silence();
    return;
  }
  audio.hold_ticks =
      static_cast<uint64_t>(kSoundHoldSeconds * static_cast<double>(SDL_GetPerformanceFrequency()));
  SDL_PauseAudioDevice(audio.device, 0);
}

}  // namespace

bool load_sound(int sound, std::string_view game_path) {
  if (!is_slot(sound)) return false;
  std::vector<int16_t> samples;
  if (read_wav(host_path(game_path), samples).fault != WavFault::kNone) return false;
  if (!audio.tried) open_audio();
  // Loading happens at start-up, never in a frame, so it may wait for the callback; the old
  // samples are not freed until no voice plays them.
  if (audio.device != 0) SDL_LockAudioDevice(audio.device);
  audio.mixer.stop(sound);
  audio.clips[static_cast<size_t>(sound)].swap(samples);
  if (audio.device != 0) SDL_UnlockAudioDevice(audio.device);
  return true;
}

void play_sound(int sound) {
  if (audio.device == 0 || !is_slot(sound)) return;
  const uint32_t head = audio.head.load(std::memory_order_relaxed);
  if (head - audio.tail.load(std::memory_order_acquire) >= kRingLength) return;
  audio.ring[head % kRingLength] = static_cast<uint8_t>(sound);
  audio.head.store(head + 1, std::memory_order_release);
}

void hold_sound(int sound) {
  if (audio.device == 0 || !is_slot(sound)) return;
  audio.held_until[static_cast<size_t>(sound)].store(SDL_GetPerformanceCounter() + audio.hold_ticks,
                                                     std::memory_order_relaxed);
}

void play_music(std::string_view track) {
  if (!audio.tried) open_audio();
  if (audio.device == 0) return;
  if (!audio.music_read) {
    // The list and its tracks are a few kilobytes of text, read once, at the title. The
    // callback looks at none of it before the request below hands it a track.
    audio.music = load_music_library();
    audio.music_read = true;
  }
  uint32_t index = 0;
  for (size_t i = 0; i < audio.music.tracks.size(); ++i) {
    if (!track.empty() && audio.music.tracks[i].name == track) index = static_cast<uint32_t>(i + 1);
  }
  const uint64_t count = (audio.music_request.load(std::memory_order_relaxed) >> 32) + 1;
  audio.music_request.store((count << 32) | index, std::memory_order_release);
}

void toggle_music() {
  audio.music_on.store(!audio.music_on.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

void toggle_sound_mute() {
  audio.muted.store(!audio.muted.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

bool sound_device_open() {
  return audio.device != 0;
}

void pause_music(bool paused) {
  audio.music_paused.store(paused, std::memory_order_relaxed);
}

void pause_sound_device(bool paused) {
  if (audio.device != 0) SDL_PauseAudioDevice(audio.device, paused ? 1 : 0);
}

void close_audio() {
  if (audio.device != 0) SDL_CloseAudioDevice(audio.device);
  audio.device = 0;
  audio.tried = false;
  audio.mixer = Mixer{};
  audio.music_request.store(0);
  audio.music_seen = 0;
  audio.head.store(0);
  audio.tail.store(0);
  for (auto& until : audio.held_until) until.store(0);
}
