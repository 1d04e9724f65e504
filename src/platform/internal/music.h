// The game's music: tracks written as compact text (tempo, instruments, patterns of notes and
// the voices that play them), read once and sequenced voice by voice at the mixing rate. No
// track is ever kept as samples, so the whole score costs a few kilobytes of text, and the
// sequencer never allocates or waits, so it runs inside the audio callback beside the effects.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/internal/oscillator.h"
#include "platform/internal/synth.h"

// How a voice sounds a note: the effects' waveforms, envelope, duty and vibrato, with a glide
// into the note and a fast arpeggio for chiptune chords.
struct MusicInstrument {
  std::string name;
  Wave wave = Wave::kSquare;
  float duty = 0.5f;  // of a square wave
  float attack = 0.005f;
  float decay = 0.05f;
  float sustain = 0.7f;
  float release = 0.03f;  // seconds of fade at the note's end, inside its length
  float vibrato_rate = 0;
  float vibrato_depth = 0;  // fraction of the pitch
  float volume = 1;
  float glide = 0;       // semitones away from the note it starts at
  float glide_time = 0;  // seconds it takes to reach the note
  float lowpass = 0;     // Hz; 0 for none
  float arpeggio_step = 0;
  std::vector<int> arpeggio;  // semitones above the note, in turn
};

struct MusicNote {
  uint32_t step = 0;    // where it starts
  uint32_t length = 0;  // in steps
  int key = 69;         // MIDI key number: 69 is a4, 440 Hz
  int instrument = 0;   // index into the track's instruments
  uint64_t first_sample = 0;
  uint64_t end_sample = 0;
};

inline constexpr int kMusicVoices = 8;
inline constexpr int kMusicInstruments = 32;
inline constexpr uint32_t kMusicMaxSteps = 1u << 16;
// Notes in all of a track's voices, and tracks in the list: bounds on what a data file can make
// the game hold, far above what a score needs.
inline constexpr size_t kMusicMaxNotes = size_t{1} << 14;
inline constexpr size_t kMusicMaxTracks = 64;
inline constexpr size_t kMusicMaxFileBytes = size_t{64} << 10;

struct MusicTrack {
  std::string name;
  int tempo = 120;  // beats a minute
  int steps_per_beat = 4;
  float volume = 0.25f;
  bool loops = false;
  uint32_t loop_step = 0;
  uint32_t length = 0;  // steps, of the longest voice
  uint64_t length_samples = 0;
  uint64_t loop_sample = 0;
  std::vector<MusicInstrument> instruments;
  std::vector<std::vector<MusicNote>> voices;
  std::vector<size_t> loop_notes;  // per voice, the first note at or after the loop step
};

// The first sample of a step: exact integer arithmetic, so a loop is the same length every time.
uint64_t music_step_sample(const MusicTrack& track, uint64_t step);

// Reads one track's text. On a fault returns false with `error` set to "PATH:LINE: what is
// wrong", the track left as it was.
bool parse_music_track(std::string_view path, std::string_view text, MusicTrack& track,
                       std::string& error);

// ---- The music list ---------------------------------------------------------------------------
//
// "data\music.txt" names the tracks the game has, one token each (commas or line ends between,
// "//" comments, as in every data file); track NAME is read from "music\NAME.txt".

std::vector<std::string> read_music_list(std::string_view text);
// 1 to 64 letters, digits, '_' or '-', so the file name stays inside the music folder.
bool is_music_name(std::string_view name);
std::string music_file_name(std::string_view name);

// Reads a small text file whole: a regular file of at most `limit` bytes. On refusal `why`
// says what is wrong and false is returned.
bool read_music_text(const std::string& host_path, size_t limit, std::string& text,
                     std::string& why);

struct MusicLibrary {
  std::vector<MusicTrack> tracks;
  const MusicTrack* find(std::string_view name) const;
};

// Reads the list and every track it names from the working directory; whatever is missing or
// faulty is left out, and plays as silence.
MusicLibrary load_music_library();

// ---- The sequencer ---------------------------------------------------------------------------

// One track played from its start: every voice's note, envelope and oscillator, and a gain for
// fading it in and out.
class TrackPlayer {
 public:
  void start(const MusicTrack* track, uint32_t fade_samples);
  void fade_out(uint32_t fade_samples);
  // Adds the next `frames` samples, in full-scale units, to out.
  void mix(float* out, size_t frames);
  const MusicTrack* track() const { return track_; }
  // Still making sound (or about to): false once a track that plays once has ended, or a fade
  // out has reached silence.
  bool active() const { return track_ != nullptr; }
  float gain() const { return gain_; }
  bool fading_out() const { return gain_step_ < 0; }

 private:
  struct Voice {
    size_t next = 0;  // the next note to start
    const MusicNote* note = nullptr;
    double phase = 0;
    double increment = 0;  // cycles a sample
    double held_noise = 0;
    uint32_t noise = kNoiseSeed;
    double smoothing = 1;  // of the instrument's low pass, worked out when the note starts
    float filtered = 0;
  };

  void restart_voices(bool from_loop);
  float sound_voice(Voice& voice);

  const MusicTrack* track_ = nullptr;
  uint64_t sample_ = 0;
  std::array<Voice, kMusicVoices> voices_{};
  float gain_ = 0;
  float gain_step_ = 0;  // per sample, toward 0 or 1
};

// The music of the scene: the track playing and those still fading out under it.
class MusicPlayer {
 public:
  static constexpr uint32_t kFadeInSamples = 2400;    // 50 ms: a sting keeps its attack
  static constexpr uint32_t kFadeOutSamples = 19200;  // 400 ms under the new track

  // Cross-fades to `track`; null fades to silence. The track already playing goes on.
  void play(const MusicTrack* track);
  void mix(float* out, size_t frames);
  // The track playing: null when none was chosen, it could not be read, or it played once and
  // ended.
  const MusicTrack* track() const;

 private:
  static constexpr int kPlayers = 3;
  std::array<TrackPlayer, kPlayers> players_{};
  int current_ = 0;
};
