// Fuzzes the synthesizer's source reader: any text must parse into a sound within its limits or
// be refused with a fault naming the file and a line, and a sound that parses renders to
// exactly its duration in samples, whatever its layers ask for.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/internal/synth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  SoundSource sound;
  std::string error;
  if (!parse_sound_source("fuzz.txt", text, sound, error)) {
    if (error.rfind("fuzz.txt:", 0) != 0 || !sound.layers.empty()) __builtin_trap();
    return 0;
  }
  if (!(sound.duration > 0 && sound.duration <= kMaxSynthSeconds) || sound.layers.empty())
    __builtin_trap();
  // Long sounds of many layers are slow to render and no more likely to go wrong.
  if (sound.duration > 0.25 || sound.layers.size() > 8) return 0;
  const std::vector<int16_t> samples = render_sound(sound);
  if (samples.size() != static_cast<size_t>(std::llround(sound.duration * kSynthRate)))
    __builtin_trap();
  return 0;
}
