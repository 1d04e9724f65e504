// Fuzzes the music's readers and its sequencer: any bytes as a track are refused with a fault
// naming the file and line, the track left alone, or give a track within its bounds that plays
// a second of finite samples; any bytes as a music list give names that, where accepted, stay
// inside the music folder.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/internal/music.h"

namespace {

void check_track(const MusicTrack& track) {
  if (track.voices.empty() || track.voices.size() > static_cast<size_t>(kMusicVoices) ||
      track.instruments.size() > static_cast<size_t>(kMusicInstruments) ||
      track.loop_notes.size() != track.voices.size() || track.length == 0 ||
      track.length > kMusicMaxSteps)
    __builtin_trap();
  size_t notes = 0;
  for (const std::vector<MusicNote>& voice : track.voices) {
    notes += voice.size();
    for (const MusicNote& note : voice) {
      if (note.key < 0 || note.key > 127 || note.instrument < 0 ||
          static_cast<size_t>(note.instrument) >= track.instruments.size() ||
          note.end_sample <= note.first_sample || note.end_sample > track.length_samples)
        __builtin_trap();
    }
  }
  if (notes > kMusicMaxNotes) __builtin_trap();
  if (track.loops && track.loop_sample >= track.length_samples) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  MusicTrack track;
  track.name = "kept";
  std::string error;
  if (parse_music_track("f.txt", text, track, error)) {
    check_track(track);
    MusicPlayer player;
    player.play(&track);
    std::vector<float> out(48000, 0.0f);
    player.mix(out.data(), out.size());
    for (const float sample : out) {
      if (!std::isfinite(sample)) __builtin_trap();
    }
  } else if (track.name != "kept" || error.rfind("f.txt:", 0) != 0) {
    __builtin_trap();
  }

  for (const std::string& name : read_music_list(text)) {
    if (!is_music_name(name)) continue;
    const std::string path = music_file_name(name);
    if (path.find("..") != std::string::npos || path.find('/') != std::string::npos ||
        path.rfind('\\') != 5)
      __builtin_trap();
  }
  return 0;
}
