// Sound on the scripted platform: requests are recorded at their virtual time and rendered
// afterwards with the real mixer, sample-exact to the virtual clock, so a replay can be listened
// to and its sounds checked in a test. Nothing here moves the clock.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "platform/internal/mixer.h"
#include "platform/internal/music.h"
#include "platform/internal/wav.h"
#include "platform/platform.h"
#include "platform/script/script_platform.h"
#include "platform/script/script_sound.h"

namespace {

// One loop's life: from its first hold to kSoundHoldSeconds after its last.
struct HeldSpan {
  int sound = 0;
  double start = 0;
  double until = 0;
};

// A change of the scene's music, at its sample.
struct MusicRequest {
  int64_t sample = 0;
  const MusicTrack* track = nullptr;
};

struct ScriptSoundState {
  std::array<std::vector<int16_t>, kSoundSlots> clips;
  std::vector<ScriptSound> starts;
  std::vector<HeldSpan> spans;
  std::vector<double> mute_toggles;
  std::vector<double> music_toggles;
  std::vector<std::pair<double, double>> suspended;  // spans the music stood still
  bool muted = false;
  bool music_on = true;
  // Read at the first request, as every platform does.
  bool library_read = false;
  MusicLibrary library;
  std::vector<MusicRequest> music_requests;
  // The track the mixer will be playing since `music_since`, for the trace.
  const MusicTrack* music = nullptr;
  int64_t music_since = 0;
};

ScriptSoundState& sound_state() {
  static ScriptSoundState state;
  return state;
}

bool is_slot(int sound) {
  return sound >= 0 && sound < kSoundSlots;
}

int64_t sample_at(double seconds) {
  return std::llround(seconds * kSoundRate);
}

// One thing the render does at a sample: start a sound, let a loop go, or toggle the mute.
struct MixAction {
  int64_t sample = 0;
  enum class Kind {
    kStart,
    kLoop,
    kRelease,
    kMute,
    kMusicToggle,
    kMusic,
    kSuspend,
    kResume
  } kind = Kind::kStart;
  int sound = 0;
  const MusicTrack* track = nullptr;
};

std::vector<MixAction> mix_actions() {
  const ScriptSoundState& s = sound_state();
  std::vector<MixAction> actions;
  for (size_t i = 0; i < s.starts.size(); ++i) {
    const auto kind = s.starts[i].loop ? MixAction::Kind::kLoop : MixAction::Kind::kStart;
    actions.push_back({sample_at(s.starts[i].time), kind, s.starts[i].sound});
  }
  for (const HeldSpan& span : s.spans) {
    actions.push_back({sample_at(span.until), MixAction::Kind::kRelease, span.sound});
  }
  for (const double time : s.mute_toggles) {
    actions.push_back({sample_at(time), MixAction::Kind::kMute, 0});
  }
  for (const double time : s.music_toggles) {
    actions.push_back({sample_at(time), MixAction::Kind::kMusicToggle, 0});
  }
  for (const auto& [from, to] : s.suspended) {
    actions.push_back({sample_at(from), MixAction::Kind::kSuspend, 0});
    actions.push_back({sample_at(to), MixAction::Kind::kResume, 0});
  }
  for (const MusicRequest& request : s.music_requests) {
    actions.push_back({request.sample, MixAction::Kind::kMusic, 0, request.track});
  }
  // Requests of one moment keep the order they were made in; a loop let go at the moment it is
  // held anew is let go first, so the new hold takes it back.
  auto rank = [](const MixAction& a) { return a.kind == MixAction::Kind::kRelease ? 0 : 1; };
  std::stable_sort(actions.begin(), actions.end(), [&](const MixAction& a, const MixAction& b) {
    return a.sample != b.sample ? a.sample < b.sample : rank(a) < rank(b);
  });
  return actions;
}

}  // namespace

void reset_script_sound() {
  sound_state() = ScriptSoundState{};
}

void note_script_key(int code, bool down, bool was_down) {
  if (!down || was_down) return;
  ScriptSoundState& s = sound_state();
  if (code == kKeyM) {
    s.muted = !s.muted;
    s.mute_toggles.push_back(script_time());
  } else if (code == kKeyN) {
    s.music_on = !s.music_on;
    s.music_toggles.push_back(script_time());
  }
}

void note_script_suspended(double from, double to) {
  sound_state().suspended.emplace_back(from, to);
}

// As the mixer decides: the track already playing goes on, anything else starts at once, and a
// track that plays once is over at its length. The music stands still while the game is
// suspended, so its time is the game's, hidden spans left out.
void play_music(std::string_view name) {
  ScriptSoundState& s = sound_state();
  if (!s.library_read) {
    s.library = load_music_library();
    s.library_read = true;
  }
  const MusicTrack* track = name.empty() ? nullptr : s.library.find(name);
  if (track != nullptr && track == script_music_track()) return;
  s.music_requests.push_back({sample_at(script_time()), track});
  s.music = track;
  s.music_since = sample_at(script_time() - script_hidden_time());
}

const MusicTrack* script_music_track() {
  const ScriptSoundState& s = sound_state();
  if (s.music == nullptr) return nullptr;
  const int64_t into = sample_at(script_time() - script_hidden_time()) - s.music_since;
  if (!s.music->loops && into >= static_cast<int64_t>(s.music->length_samples)) return nullptr;
  return s.music;
}

bool script_music_on() {
  return sound_state().music_on;
}

bool load_sound(int sound, std::string_view game_path) {
  if (!is_slot(sound)) return false;
  std::vector<int16_t> samples;
  if (read_wav(host_path(game_path), samples).fault != WavFault::kNone) return false;
  sound_state().clips[sound] = std::move(samples);
  return true;
}

void play_sound(int sound) {
  if (!is_slot(sound)) return;
  ScriptSoundState& s = sound_state();
  s.starts.push_back({script_time(), sound, false});
}

void hold_sound(int sound) {
  if (!is_slot(sound)) return;
  ScriptSoundState& s = sound_state();
  const double now = script_time();
  for (auto span = s.spans.rbegin(); span != s.spans.rend(); ++span) {
    if (span->sound != sound) continue;
    if (now <= span->until) {
      span->until = now + kSoundHoldSeconds;
      return;
    }
    break;
  }
  s.spans.push_back({sound, now, now + kSoundHoldSeconds});
  s.starts.push_back({now, sound, true});
}

const std::vector<ScriptSound>& script_sound_starts() {
  return sound_state().starts;
}

const std::vector<int16_t>& script_sound_clip(int sound) {
  static const std::vector<int16_t> kNone;
  return is_slot(sound) ? sound_state().clips[sound] : kNone;
}

bool script_muted() {
  return sound_state().muted;
}

std::vector<int16_t> render_script_mix() {
  const ScriptSoundState& s = sound_state();
  const auto total = static_cast<size_t>(std::max<int64_t>(0, sample_at(script_time())));
  std::vector<int16_t> out(total, 0);
  Mixer mixer;
  size_t at = 0;
  auto mix_until = [&](int64_t sample) {
    const auto end =
        static_cast<size_t>(std::clamp<int64_t>(sample, 0, static_cast<int64_t>(total)));
    if (end > at) mixer.mix(out.data() + at, end - at);
    at = std::max(at, end);
  };
  for (const MixAction& action : mix_actions()) {
    mix_until(action.sample);
    const std::vector<int16_t>& clip = s.clips[action.sound];
    switch (action.kind) {
      case MixAction::Kind::kStart:
        mixer.start(action.sound, clip.data(), clip.size(), false);
        break;
      case MixAction::Kind::kLoop:
        mixer.start(action.sound, clip.data(), clip.size(), true);
        break;
      case MixAction::Kind::kRelease:
        mixer.release(action.sound);
        break;
      case MixAction::Kind::kMute:
        mixer.set_muted(!mixer.muted());
        break;
      case MixAction::Kind::kMusicToggle:
        mixer.set_music_on(!mixer.music_on());
        break;
      case MixAction::Kind::kMusic:
        mixer.play_music(action.track);
        break;
      case MixAction::Kind::kSuspend:
        mixer.set_music_paused(true);
        break;
      case MixAction::Kind::kResume:
        mixer.set_music_paused(false);
        break;
    }
  }
  mix_until(static_cast<int64_t>(total));
  return out;
}

bool save_sound_mix(const std::string& path) {
  const std::vector<int16_t> mix = render_script_mix();
  const std::vector<uint8_t> bytes = encode_wav(mix.data(), mix.size(), 1, kSoundRate);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}
