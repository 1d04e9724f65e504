// The WAV reader behind load_sound, with the reason for every refusal, so the developer tool
// can tell a modder why a sound file was turned away while the game only hears yes or no. It
// also writes the plain 16-bit files the asset compiler and the replay tool produce.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Every sound is kept as mono 16-bit samples at this rate, whatever its file held.
inline constexpr int kSoundRate = 48000;
// A sound plays for at most ten seconds, whatever its rate and channels.
inline constexpr size_t kMaxSoundSamples = size_t{10} * kSoundRate;
// Ten seconds of 16-bit stereo at 192 kHz take 7.7 MB; the byte bound leaves room beside them
// for metadata chunks, and no file larger is ever read into memory.
inline constexpr size_t kMaxWavBytes = size_t{16} << 20;

enum class WavFault {
  kNone,
  kCannotOpen,  // the file is missing or cannot be read (value: its FileRefusal)
  kNotAFile,    // a directory, a pipe, a device... (value: its FileRefusal)
  kTooLarge,    // the file is larger than kMaxWavBytes
  kNotWav,      // no "RIFF" ... "WAVE" header
  kChunkSize,   // a chunk claims more bytes than the file holds, or a size that cannot be
  kNoFormat,    // no "fmt " chunk before the samples
  kFormat,      // not PCM, plain or extensible (format tag, or the sub-format's, in value)
  kChannels,    // not 1 or 2 channels
  kBits,        // not 8 or 16 bits a sample
  kBlockAlign,  // a frame size other than channels x bytes a sample (in value)
  kRate,        // a sample rate outside 8000 to 192000
  kNoData,      // no "data" chunk, or one without a whole sample
  kTooLong,     // longer than kMaxSoundSamples at the mixing rate (its length in value)
};

struct WavOutcome {
  WavFault fault = WavFault::kNone;
  uint32_t value = 0;  // the offending field, where there is one
};

// Decodes a whole WAV file held in memory into mono samples at kSoundRate. On a fault the
// samples are left as they were.
WavOutcome decode_wav(const uint8_t* bytes, size_t size, std::vector<int16_t>& samples);

// Reads the file at the host path and decodes it as decode_wav does.
WavOutcome read_wav(const std::string& host_file, std::vector<int16_t>& samples);

// One line for a person: "not a WAV file", "a directory, not a file", "24-bit samples (only 8-
// and 16-bit PCM plays)", ...
std::string describe_wav_fault(const WavOutcome& outcome);

// A canonical 16-bit PCM WAV file of interleaved samples.
std::vector<uint8_t> encode_wav(const int16_t* samples, size_t count, int channels, int rate);
