// The WAV reader on its own files and on hostile ones: every refusal is named,
// a refused file leaves the samples as they were, and each file is decoded from a buffer of
// exactly its size, so the sanitizers catch any read past its end.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/internal/wav.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

void put_u16(Bytes& bytes, size_t at, uint32_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}
void put_u32(Bytes& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// A 16-bit mono file at 48 kHz: RIFF at 0, fmt at 12 (fields from 20), data at 36 (samples
// from 44).
Bytes plain_wav(const std::vector<int16_t>& samples) {
  return encode_wav(samples.data(), samples.size(), 1, kSoundRate);
}

WavOutcome decode(const Bytes& bytes, std::vector<int16_t>& samples) {
  // A copy of exactly the file's size: one byte read past it is a sanitizer report.
  const auto exact = std::make_unique<uint8_t[]>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), exact.get());
  return decode_wav(exact.get(), bytes.size(), samples);
}

TEST(WavReader, RoundTripsItsOwnFilesExactly) {
  const std::vector<int16_t> samples = {0, 1, -1, 32767, -32768, 1234};
  std::vector<int16_t> read;
  EXPECT_EQ(decode(plain_wav(samples), read).fault, WavFault::kNone);
  EXPECT_EQ(read, samples);
}

TEST(WavReader, ConvertsEightBitStereoAndOtherRates) {
  // 8-bit stereo at 24 kHz: each frame is averaged to mono and the rate doubled.
  Bytes bytes = plain_wav({0, 0});
  put_u16(bytes, 22, 2);      // channels
  put_u32(bytes, 24, 24000);  // rate
  put_u32(bytes, 28, 48000);  // byte rate
  put_u16(bytes, 32, 2);      // block align
  put_u16(bytes, 34, 8);      // bits
  bytes[44] = 128 + 64;       // frame 0: +64 and +0 -> +32
  bytes[45] = 128;
  bytes[46] = 128;  // frame 1: silence
  bytes[47] = 128;
  std::vector<int16_t> read;
  ASSERT_EQ(decode(bytes, read).fault, WavFault::kNone);
  EXPECT_EQ(read, (std::vector<int16_t>{32 * 256, 16 * 256, 0, 0}));
}

TEST(WavReader, SkipsOtherChunksAndTheirPadding) {
  const Bytes plain = plain_wav({5, 6});
  Bytes bytes(plain.begin(), plain.begin() + 12);
  const Bytes list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  bytes.insert(bytes.end(), list.begin(), list.end());
  bytes.insert(bytes.end(), plain.begin() + 12, plain.end());
  put_u32(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));
  std::vector<int16_t> read;
  ASSERT_EQ(decode(bytes, read).fault, WavFault::kNone);
  EXPECT_EQ(read, (std::vector<int16_t>{5, 6}));
}

struct HostileCase {
  const char* what;
  void (*spoil)(Bytes& bytes);
  WavFault fault;
  const char* words = nullptr;  // what the description must say, where it matters
};

const HostileCase kHostile[] = {
    {"empty file", [](Bytes& b) { b.clear(); }, WavFault::kNotWav},
    {"no RIFF tag", [](Bytes& b) { b[0] = 'X'; }, WavFault::kNotWav},
    {"no WAVE tag", [](Bytes& b) { b[8] = 'X'; }, WavFault::kNotWav},
    {"cut inside the RIFF header", [](Bytes& b) { b.resize(10); }, WavFault::kNotWav},
    {"RIFF longer than the file", [](Bytes& b) { put_u32(b, 4, static_cast<uint32_t>(b.size())); },
     WavFault::kChunkSize},
    {"RIFF size near 4 GB", [](Bytes& b) { put_u32(b, 4, 0xFFFFFFF0u); }, WavFault::kChunkSize},
    {"format chunk past the end", [](Bytes& b) { put_u32(b, 16, 1000); }, WavFault::kChunkSize},
    {"format chunk too short", [](Bytes& b) { put_u32(b, 16, 8); }, WavFault::kChunkSize},
    {"data chunk past the end", [](Bytes& b) { put_u32(b, 40, 1000); }, WavFault::kChunkSize},
    {"data size of a stream", [](Bytes& b) { put_u32(b, 40, 0xFFFFFFFFu); }, WavFault::kChunkSize},
    {"float samples", [](Bytes& b) { put_u16(b, 20, 3); }, WavFault::kFormat, "floating-point"},
    {"extensible without its extension", [](Bytes& b) { put_u16(b, 20, 0xFFFE); },
     WavFault::kFormat, "extensible format"},
    {"compressed", [](Bytes& b) { put_u16(b, 20, 2); }, WavFault::kFormat, "ADPCM"},
    {"a format no one knows", [](Bytes& b) { put_u16(b, 20, 0x1234); }, WavFault::kFormat,
     "an unknown sample format 4660"},
    {"24-bit samples",
     [](Bytes& b) {
       put_u16(b, 34, 24);
       put_u16(b, 32, 3);
     },
     WavFault::kBits, "24-bit samples"},
    {"no channels", [](Bytes& b) { put_u16(b, 22, 0); }, WavFault::kChannels},
    {"six channels", [](Bytes& b) { put_u16(b, 22, 6); }, WavFault::kChannels},
    {"rate of 0", [](Bytes& b) { put_u32(b, 24, 0); }, WavFault::kRate},
    {"rate of 4 GHz", [](Bytes& b) { put_u32(b, 24, 0xFFFFFFFFu); }, WavFault::kRate},
    {"block align that lies", [](Bytes& b) { put_u16(b, 32, 64); }, WavFault::kBlockAlign,
     "a frame size of 64 bytes"},
    {"samples before the format",
     [](Bytes& b) {
       // Swap the two chunk tags: "data" now comes first.
       std::copy_n("data", 4, b.begin() + 12);
       put_u32(b, 16, 16);
       std::copy_n("fmt ", 4, b.begin() + 36);
     },
     WavFault::kNoFormat},
    {"no data chunk", [](Bytes& b) { b[36] = 'X'; }, WavFault::kNoData},
    {"half a sample",
     [](Bytes& b) {
       put_u32(b, 40, 1);
       b.resize(45);
       put_u32(b, 4, 37);
     },
     WavFault::kNoData},
    {"over ten seconds",
     [](Bytes& b) {
       // Eleven seconds of 8-bit mono at 8 kHz: a small file that would decode too long.
       const uint32_t frames = 11 * 8000;
       put_u32(b, 24, 8000);
       put_u32(b, 28, 8000);
       put_u16(b, 32, 1);
       put_u16(b, 34, 8);
       put_u32(b, 40, frames);
       b.resize(44 + frames, 128);
       put_u32(b, 4, static_cast<uint32_t>(b.size() - 8));
     },
     WavFault::kTooLong, "longer than 10 seconds (11.0 s)"},
};

TEST(WavReader, RefusesHostileFilesAndLeavesTheSamplesAlone) {
  for (const HostileCase& c : kHostile) {
    Bytes bytes = plain_wav({100, 200, 300, 400});
    c.spoil(bytes);
    std::vector<int16_t> samples = {42};
    const WavOutcome outcome = decode(bytes, samples);
    EXPECT_EQ(outcome.fault, c.fault) << c.what << ": " << describe_wav_fault(outcome);
    if (c.words != nullptr) {
      EXPECT_NE(describe_wav_fault(outcome).find(c.words), std::string::npos)
          << c.what << ": " << describe_wav_fault(outcome);
    }
    EXPECT_EQ(samples, std::vector<int16_t>{42}) << c.what;
  }
}

// The extensible header many editors write: a 40-byte format chunk whose sub-format GUID names
// the samples. With PCM it reads as plain PCM does; with floats it is refused as floats.
Bytes extensible_wav(uint16_t sub_format, const std::vector<int16_t>& stereo) {
  Bytes bytes = encode_wav(stereo.data(), stereo.size(), 2, kSoundRate);
  // Size of the extension, valid bits, channel mask, then the GUID: its format code and the
  // tail every standard sub-format shares.
  const Bytes extension = {22, 0, 16,   0, 3,    0, 0, 0,    0, 0,    0,    0,
                           0,  0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  bytes.insert(bytes.begin() + 36, extension.begin(), extension.end());
  put_u32(bytes, 16, 40);
  put_u16(bytes, 20, 0xFFFE);
  put_u16(bytes, 44, sub_format);
  put_u32(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));
  return bytes;
}

TEST(WavReader, ReadsExtensiblePcmAndNamesWhatElseItHolds) {
  std::vector<int16_t> read;
  ASSERT_EQ(decode(extensible_wav(1, {100, 300, -200, -400}), read).fault, WavFault::kNone);
  EXPECT_EQ(read, (std::vector<int16_t>{200, -300}));
  const WavOutcome floats = decode(extensible_wav(3, {100, 300}), read);
  EXPECT_EQ(floats.fault, WavFault::kFormat);
  EXPECT_NE(describe_wav_fault(floats).find("floating-point"), std::string::npos);
  Bytes odd = extensible_wav(1, {100, 300});
  odd[47] = 0x77;  // a GUID of some other family
  EXPECT_EQ(decode(odd, read).fault, WavFault::kFormat);
  EXPECT_EQ(read, (std::vector<int16_t>{200, -300}));
}

// Ten seconds at any common rate, mono or stereo: six seconds of stereo at 192 kHz (4.6 MB)
// play, ten and a half seconds of it do not, for its length and not its bytes.
TEST(WavReader, TheCapIsTenSecondsWhateverTheRateAndChannels) {
  auto stereo_at_192k = [](double seconds) {
    const auto frames = static_cast<size_t>(seconds * 192000);
    std::vector<int16_t> samples(frames * 2, 1000);
    return encode_wav(samples.data(), samples.size(), 2, 192000);
  };
  std::vector<int16_t> read;
  ASSERT_EQ(decode(stereo_at_192k(6), read).fault, WavFault::kNone);
  EXPECT_EQ(read.size(), static_cast<size_t>(6 * kSoundRate));
  const Bytes too_long = stereo_at_192k(10.5);
  ASSERT_LT(too_long.size(), kMaxWavBytes);
  EXPECT_EQ(decode(too_long, read).fault, WavFault::kTooLong);
}

TEST(WavReader, RefusesHugeAndMissingFilesBeforeReadingThem) {
  const ScratchDir scratch("wav");
  const std::string path = scratch.file("huge.wav");
  {
    Bytes bytes = plain_wav({1, 2});
    bytes.resize(kMaxWavBytes + 1, 0);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<int16_t> samples;
  EXPECT_EQ(read_wav(path, samples).fault, WavFault::kTooLarge);
  fs::remove(path);
  EXPECT_EQ(read_wav(path, samples).fault, WavFault::kCannotOpen);
  EXPECT_TRUE(samples.empty());
}

}  // namespace
