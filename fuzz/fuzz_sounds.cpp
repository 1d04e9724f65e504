// Fuzzes the two readers sound content goes through: any bytes as a WAV file must decode to a
// bounded number of samples or be refused with the samples left alone, and any bytes as a sound
// list must give at most one name an event, each name either refused or one that stays inside
// the sound folder.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "assets/data_file.h"
#include "assets/sounds.h"
#include "platform/internal/wav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<int16_t> samples = {7};
  const WavOutcome outcome = decode_wav(data, size, samples);
  if (outcome.fault == WavFault::kNone) {
    if (samples.empty() || samples.size() > kMaxSoundSamples) __builtin_trap();
  } else if (samples.size() != 1 || samples[0] != 7) {
    __builtin_trap();
  }
  (void)describe_wav_fault(outcome);

  // fmemopen refuses an empty buffer; an unopened reader reads as empty just the same.
  std::FILE* memory = size > 0 ? fmemopen(const_cast<uint8_t*>(data), size, "r") : nullptr;
  DataFile file(memory);
  const std::vector<std::string> names = read_sound_list(file);
  if (names.size() > static_cast<size_t>(kSoundEvents)) __builtin_trap();
  for (const std::string& name : names) {
    if (!is_sound_name(name)) continue;
    const std::string path = sound_file_name(name);
    if (path.find("..") != std::string::npos || path.find('/') != std::string::npos ||
        path.rfind('\\') != 5)
      __builtin_trap();
  }
  return 0;
}
