// Loads the game's sound files: RIFF WAVE with 8- or 16-bit PCM (plain or in the extensible
// format many editors write), mono or stereo, at any common rate, converted once into mono
// 16-bit samples at the mixing rate. Sound files are content a
// modder may replace, so whatever a file claims, nothing is read outside its bytes and nothing
// larger than a few megabytes is ever allocated.
#include "platform/internal/wav.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/internal/files.h"

namespace {

constexpr uint32_t kMinRate = 8000;
constexpr uint32_t kMaxRate = 192000;
constexpr uint16_t kPcmFormat = 1;
constexpr uint32_t kExtensibleFormat = 0xFFFE;
// The tail every standard sub-format's GUID shares after its format code.
constexpr uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Assembled byte by byte, low byte first, so neither the host's byte order nor the alignment of p
// matters: 0x44 0xAC gives 0xAC44, or 44100. The unsigned 32-bit result also lets read_u32 shift
// the upper half without touching a sign bit.
uint32_t read_u16(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8);
}
uint32_t read_u32(const uint8_t* p) {
  return read_u16(p) | (read_u16(p + 2) << 16);
}
bool is_tag(const uint8_t* p, const char* tag) {
  return std::memcmp(p, tag, 4) == 0;
}

WavOutcome fault(WavFault kind, uint32_t value = 0) {
  return WavOutcome{kind, value};
}

// frame_bytes stays 0 until read_format has accepted a chunk, and decode_wav divides by it, so a
// data chunk must not be measured before then.
struct WavFormat {
  uint32_t channels = 0;
  uint32_t rate = 0;
  uint32_t bits = 0;
  uint32_t frame_bytes = 0;
};

WavOutcome read_format(const uint8_t* chunk, uint32_t size, WavFormat& format) {
  if (size < 16) return fault(WavFault::kChunkSize, size);
  uint32_t tag = read_u16(chunk);
  // The extensible format names its samples' format in a sub-format GUID, after 8 bytes of
  // its own (valid bits, channel mask); its PCM is plain PCM.
  if (tag == kExtensibleFormat) {
    if (size < 40 || read_u16(chunk + 16) < 22) return fault(WavFault::kFormat, tag);
    const uint8_t* guid = chunk + 24;
    if (std::memcmp(guid + 2, kSubFormatTail, sizeof kSubFormatTail) != 0)
      return fault(WavFault::kFormat, kExtensibleFormat);
    tag = read_u16(guid);
  }
  if (tag != kPcmFormat) return fault(WavFault::kFormat, tag);
  format.channels = read_u16(chunk + 2);
  format.rate = read_u32(chunk + 4);
  format.bits = read_u16(chunk + 14);
  if (format.channels < 1 || format.channels > 2)
    return fault(WavFault::kChannels, format.channels);
  if (format.bits != 8 && format.bits != 16) return fault(WavFault::kBits, format.bits);
  if (format.rate < kMinRate || format.rate > kMaxRate) return fault(WavFault::kRate, format.rate);
  format.frame_bytes = format.channels * format.bits / 8;
  const uint32_t block_align = read_u16(chunk + 12);
  if (block_align != format.frame_bytes) return fault(WavFault::kBlockAlign, block_align);
  return {};
}

// 8-bit samples are unsigned around 128, so 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
// 16-bit ones are signed, and the cast to int16_t brings the sign back: 0xFFFF becomes -1.
int32_t read_sample(const uint8_t* p, uint32_t bits) {
  if (bits == 8) return (static_cast<int32_t>(p[0]) - 128) * 256;
  return static_cast<int16_t>(read_u16(p));
}

// One frame's channels averaged into one sample.
int32_t read_frame(const uint8_t* frame, const WavFormat& format) {
  const size_t step = format.bits / 8;
  int32_t sum = 0;
  for (uint32_t c = 0; c < format.channels; ++c) sum += read_sample(frame + c * step, format.bits);
  return sum / static_cast<int32_t>(format.channels);
}

// Linear interpolation onto the mixing rate; a file already at that rate is copied exactly.
void convert_samples(const uint8_t* data, size_t frames, const WavFormat& format, size_t out_length,
                     std::vector<int16_t>& samples) {
  samples.assign(out_length, 0);
  for (size_t i = 0; i < out_length; ++i) {
    // The position in the source, counted in units of 1 / kSoundRate of a frame. At a rate half of
    // kSoundRate, output 3 falls at frame 1.5: index 1, with a fraction of half kSoundRate.
    // out_length is rounded down by the caller, which keeps index below frames.
    const uint64_t source = static_cast<uint64_t>(i) * format.rate;
    const size_t index = static_cast<size_t>(source / kSoundRate);
    // Signed, because b - a is negative on a falling wave and an unsigned factor would spoil the
    // product.
    const auto fraction = static_cast<int64_t>(source % kSoundRate);
    // The last frame has no successor and is blended with itself.
    const size_t next = index + 1 < frames ? index + 1 : index;
    const int64_t a = read_frame(data + index * format.frame_bytes, format);
    const int64_t b = read_frame(data + next * format.frame_bytes, format);
    samples[i] = static_cast<int16_t>(a + (b - a) * fraction / kSoundRate);
  }
}

}  // namespace

WavOutcome decode_wav(const uint8_t* bytes, size_t size, std::vector<int16_t>& samples) {
  if (size > kMaxWavBytes) return fault(WavFault::kTooLarge);
  // The length test comes first, so an empty or tiny buffer is never looked into.
  if (size < 12 || !is_tag(bytes, "RIFF") || !is_tag(bytes + 8, "WAVE"))
    return fault(WavFault::kNotWav);
  const uint32_t riff_size = read_u32(bytes + 4);
  // size is at least 12 here, so the subtraction cannot wrap. The lower bound of 4 covers the WAVE
  // tag and puts end at 12 or beyond, where the walk starts.
  if (riff_size < 4 || riff_size > size - 8) return fault(WavFault::kChunkSize, riff_size);
  // Whatever follows the RIFF chunk is no part of the sound.
  const size_t end = static_cast<size_t>(riff_size) + 8;

  WavFormat format;
  bool have_format = false;
  size_t at = 12;
  while (end - at >= 8) {
    const uint8_t* header = bytes + at;
    const uint32_t chunk_size = read_u32(header + 4);
    // Compared with what is left rather than added to at, so a huge claimed size cannot wrap round
    // and pass.
    if (chunk_size > end - at - 8) return fault(WavFault::kChunkSize, chunk_size);
    const uint8_t* chunk = header + 8;
    if (is_tag(header, "fmt ")) {
      const WavOutcome outcome = read_format(chunk, chunk_size, format);
      if (outcome.fault != WavFault::kNone) return outcome;
      have_format = true;
    } else if (is_tag(header, "data")) {
      if (!have_format) return fault(WavFault::kNoFormat);
      // A last frame cut short is left out.
      const size_t frames = chunk_size / format.frame_bytes;
      if (frames == 0) return fault(WavFault::kNoData);
      // Multiplied in 64 bits, and tested against the limit before it is narrowed.
      const uint64_t length = static_cast<uint64_t>(frames) * kSoundRate / format.rate;
      if (length > kMaxSoundSamples)
        return fault(WavFault::kTooLong, static_cast<uint32_t>(length));
      // A single frame at a rate above kSoundRate rounds down to no output at all.
      if (length == 0) return fault(WavFault::kNoData);
      convert_samples(chunk, frames, format, static_cast<size_t>(length), samples);
      return {};
    }
    // Chunks are padded to an even length; the pad of the last one may be missing.
    const size_t step = 8 + static_cast<size_t>(chunk_size) + (chunk_size & 1u);
    // An odd last chunk of 3 bytes asks for 8 + 3 + 1 = 12 where only 11 may be left; stopping
    // here keeps at from passing end, which would wrap the loop's subtraction.
    if (step > end - at) break;
    at += step;
  }
  return fault(have_format ? WavFault::kNoData : WavFault::kNoFormat);
}

WavOutcome read_wav(const std::string& host_file, std::vector<int16_t>& samples) {
  FileRefusal refusal = FileRefusal::kNone;
  const OpenedFile file = open_regular_file(host_file, "rb", &refusal);
  if (!file) {
    const bool missing = refusal == FileRefusal::kMissing || refusal == FileRefusal::kCannotRead;
    return fault(missing ? WavFault::kCannotOpen : WavFault::kNotAFile,
                 static_cast<uint32_t>(refusal));
  }
  // The file's length sizes the buffer; a file that grows meanwhile is read only that far, and
  // one byte more than the limit tells a file at the limit from a larger one.
  long length = -1;
  if (std::fseek(file.get(), 0, SEEK_END) == 0) length = std::ftell(file.get());
  if (length < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0)
    return fault(WavFault::kCannotOpen, static_cast<uint32_t>(FileRefusal::kCannotRead));
  if (static_cast<unsigned long>(length) > kMaxWavBytes) return fault(WavFault::kTooLarge);
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
  if (std::ferror(file.get()))
    return fault(WavFault::kCannotOpen, static_cast<uint32_t>(FileRefusal::kCannotRead));
  return decode_wav(bytes.data(), got, samples);
}

namespace {

// The formats a modder's editor may write, named so the fault says what the file holds.
std::string describe_format(uint32_t tag) {
  const std::string only = " (only 8- and 16-bit PCM plays)";
  switch (tag) {
    case 2:
    case 0x11:
      return "ADPCM-compressed samples" + only;
    case 3:
      return "floating-point samples" + only;
    case 6:
    case 7:
      return "telephone-compressed (A-law or mu-law) samples" + only;
    case 0x55:
      return "MP3-compressed samples" + only;
    case kExtensibleFormat:
      return "an extensible format of no standard sub-format" + only;
  }
  return "an unknown sample format " + std::to_string(tag) + only;
}

}  // namespace

std::string describe_wav_fault(const WavOutcome& outcome) {
  const std::string value = std::to_string(outcome.value);
  switch (outcome.fault) {
    case WavFault::kNone:
      return "a readable sound";
    case WavFault::kCannotOpen:
    case WavFault::kNotAFile:
      return describe_file_refusal(static_cast<FileRefusal>(outcome.value));
    case WavFault::kTooLarge:
      return "larger than " + std::to_string(kMaxWavBytes >> 20) + " MiB";
    case WavFault::kNotWav:
      return "not a WAV file";
    case WavFault::kChunkSize:
      return "a chunk size of " + value + " that the file does not hold";
    case WavFault::kNoFormat:
      return "no format chunk before the samples";
    case WavFault::kFormat:
      return describe_format(outcome.value);
    case WavFault::kChannels:
      return value + " channels (only mono or stereo plays)";
    case WavFault::kBits:
      return value + "-bit samples (only 8- and 16-bit PCM plays)";
    case WavFault::kBlockAlign:
      return "a frame size of " + value + " bytes that its channels and samples do not make";
    case WavFault::kRate:
      return "unsupported sample rate " + value + " (8000 to 192000 Hz play)";
    case WavFault::kNoData:
      return "no samples";
    case WavFault::kTooLong: {
      char length[32];
      std::snprintf(length, sizeof length, "%.1f", outcome.value / static_cast<double>(kSoundRate));
      return "longer than " + std::to_string(kMaxSoundSamples / kSoundRate) + " seconds (" +
             length + " s)";
    }
  }
  return "unknown fault";
}

// count is the number of samples over all channels, not of frames; stereo samples are expected
// interleaved, since they are written in the order given.
std::vector<uint8_t> encode_wav(const int16_t* samples, size_t count, int channels, int rate) {
  const auto data_bytes = static_cast<uint32_t>(count * 2);
  const auto frame_bytes = static_cast<uint32_t>(channels * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + data_bytes);
  auto tag = [&](const char* text) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(text[i]));
  };
  auto u16 = [&](uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFFu);
    u16(v >> 16);
  };
  tag("RIFF");
  // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36. With 100 samples it is 236, in a file of 244 bytes.
  u32(36 + data_bytes);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(kPcmFormat);
  u16(static_cast<uint32_t>(channels));
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate) * frame_bytes);
  u16(frame_bytes);
  u16(16);
  tag("data");
  u32(data_bytes);
  // Two bytes a sample keep the data chunk even, so it needs no pad byte.
  for (size_t i = 0; i < count; ++i) u16(static_cast<uint16_t>(samples[i]));
  return out;
}
