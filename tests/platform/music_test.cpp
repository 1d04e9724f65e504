// The music: the track format's faults named with their line, notes starting at their exact
// samples, a loop whose second pass is the first again with no step at the seam, the
// cross-fade at a change of track, and the M and N switches ramping instead of clicking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/internal/mixer.h"
#include "platform/internal/music.h"

namespace {

constexpr const char* kInstrument =
    "instrument tone\n"
    "wave square\n"
    "envelope 0.002 0 1 0.002\n";

MusicTrack parse_ok(const std::string& text) {
  MusicTrack track;
  std::string error;
  EXPECT_TRUE(parse_music_track("t.txt", text, track, error)) << error;
  return track;
}

std::vector<float> render(MusicPlayer& player, size_t frames) {
  std::vector<float> out(frames, 0.0f);
  player.mix(out.data(), out.size());
  return out;
}

float largest_step(const std::vector<float>& samples, size_t from, size_t to) {
  float largest = 0;
  for (size_t i = std::max<size_t>(from, 1); i < std::min(to, samples.size()); ++i)
    largest = std::max(largest, std::abs(samples[i] - samples[i - 1]));
  return largest;
}

TEST(MusicTrack, FaultsNameTheirLine) {
  struct Case {
    const char* body;  // after the instrument, which takes lines 1 to 3
    const char* error;
  };
  const Case cases[] = {
      {"pattern p\nc4 h4\nvoice tone p\n", "t.txt:5: unknown note 'h4'"},
      {"pattern p\nc9\nvoice tone p\n", "t.txt:5: unknown note 'c9'"},
      {"pattern p\nc4:0\nvoice tone p\n", "t.txt:5: bad length in 'c4:0'"},
      {"pattern p\nc4:x\nvoice tone p\n", "t.txt:5: bad length in 'c4:x'"},
      {"pattern p 300\nc4\nvoice tone p\n", "t.txt:4: bad length '300'"},
      {"pattern p\nc4\nvoice lead p\n", "t.txt:6: no instrument 'lead'"},
      {"pattern p\nc4 @drum d4\nvoice tone p\n", "t.txt:5: no instrument 'drum'"},
      {"pattern p\nc4\nvoice tone q\n", "t.txt:6: no pattern 'q'"},
      {"pattern p\nc4\nvoice tone p*0\n", "t.txt:6: 'p*0' is no pattern"},
      {"pattern p\ng9\n", "t.txt:5: unknown note 'g9'"},
      {"pattern p\nb8\nvoice tone p+12\n", "t.txt:6: 'p+12' moves a note out"},
      {"tempo 20\n", "t.txt:4: tempo takes 40 to 400"},
      {"wobble 3\n", "t.txt:4: unknown keyword 'wobble'"},
      {"pattern p\nc4\n", "t.txt:5: a track needs at least one voice"},
      {"loop\npattern p\nc4 d4\npattern q\nc4\nvoice tone p\nvoice tone q\n",
       "t.txt:10: bad length: the voice lasts 1 steps and the track 2"},
      {"loop 1\npattern p\nc4:2 d4\nvoice tone p\n", "t.txt:7: a note holds across the loop"},
      {"loop 8\npattern p\nc4:2\nvoice tone p\n", "the loop's step 8 lies past the track's end"},
      {"pattern p\nc4 c4 c4 c4 c4 c4 c4 c4 c4 c4 c4 c4 c4 c4 c4 c4\nvoice tone p*256 p*256 p*256 "
       "p*256 p*256\n",
       "t.txt:6: the track has more than 16384 notes"},
  };
  for (const Case& c : cases) {
    MusicTrack track;
    track.name = "kept";
    std::string error;
    EXPECT_FALSE(parse_music_track("t.txt", std::string(kInstrument) + c.body, track, error))
        << c.body;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.body << "\n gave: " << error;
    EXPECT_EQ(track.name, "kept");
  }
}

// A voice's settings are read one way in an effect's layer and in an instrument: the same line
// is taken with the same values, or refused for the same reason, in either.
TEST(MusicTrack, AVoiceSettingReadsAsInAnEffectsLayer) {
  struct Case {
    const char* line;
    const char* error;  // "" when the line is good
  };
  const Case cases[] = {
      {"envelope 0.01 0.2 0.45 0.08", ""},
      {"vibrato 5.5 0.006", ""},
      {"duty 0.25", ""},
      {"volume 0.8", ""},
      {"lowpass 2200", ""},
      {"envelope 0.01 0.2 1.5 0.08", "envelope takes attack, decay, sustain (0 to 1)"},
      {"envelope 0.01 0.2 0.5", "envelope takes attack, decay, sustain (0 to 1)"},
      {"vibrato 5 0.6", "vibrato takes a rate in Hz and a depth of 0 to 0.5"},
      {"duty 0", "duty takes 0.01 to 0.99"},
      {"volume 0.5 0.5", "volume takes a level of 0 to 1"},
      {"lowpass 30000", "lowpass takes 0 to 24000 Hz"},
      {"wave hum", "wave must be sine, square, triangle, saw or noise"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SoundSource sound;
    std::string sound_error;
    const bool sound_read = parse_sound_source(
        "s.txt", std::string("duration 0.1\nvolume 0.5\nlayer\n") + c.line + "\n", sound,
        sound_error);
    MusicTrack track;
    std::string track_error;
    const bool track_read = parse_music_track(
        "t.txt", std::string("instrument tone\n") + c.line + "\npattern p\nc4\nvoice tone p\n",
        track, track_error);
    if (*c.error != 0) {
      EXPECT_FALSE(sound_read);
      EXPECT_FALSE(track_read);
      EXPECT_EQ(sound_error.rfind(std::string("s.txt:4: ") + c.error, 0), 0u) << sound_error;
      EXPECT_EQ(track_error.rfind(std::string("t.txt:2: ") + c.error, 0), 0u) << track_error;
      continue;
    }
    ASSERT_TRUE(sound_read) << sound_error;
    ASSERT_TRUE(track_read) << track_error;
    const SoundLayer& layer = sound.layers[0];
    const MusicInstrument& instrument = track.instruments[0];
    const double read[][2] = {{layer.attack, instrument.attack},
                              {layer.decay, instrument.decay},
                              {layer.sustain, instrument.sustain},
                              {layer.release, instrument.release},
                              {layer.vibrato_rate, instrument.vibrato_rate},
                              {layer.vibrato_depth, instrument.vibrato_depth},
                              {layer.duty, instrument.duty},
                              {layer.volume, instrument.volume},
                              {layer.lowpass, instrument.lowpass}};
    // The two keep their own defaults; the line read sets the same values in both.
    const std::string setting = std::string(c.line).substr(0, std::string(c.line).find(' '));
    const size_t first = setting == "envelope"  ? 0
                         : setting == "vibrato" ? 4
                         : setting == "duty"    ? 6
                         : setting == "volume"  ? 7
                                                : 8;
    const size_t count = setting == "envelope" ? 4 : setting == "vibrato" ? 2 : 1;
    for (size_t i = first; i < first + count; ++i)
      EXPECT_EQ(static_cast<float>(read[i][0]), static_cast<float>(read[i][1])) << i;
  }
}

TEST(MusicTrack, NotesLandOnTheirStepsSampleExact) {
  // 97 beats a minute of 3 steps: a step is 9896.9... samples, so rounding must not drift.
  const MusicTrack track = parse_ok(std::string("tempo 97\nsteps 3\n") + kInstrument +
                                    "pattern p 2\nc#4 r bb3:1 # a comment\na4:3\n"
                                    "voice tone p*40\n");
  ASSERT_EQ(track.voices.size(), 1u);
  const std::vector<MusicNote>& notes = track.voices[0];
  ASSERT_EQ(notes.size(), 120u);
  EXPECT_EQ(notes[0].key, 61);
  EXPECT_EQ(notes[1].key, 58);
  EXPECT_EQ(notes[2].key, 69);
  EXPECT_EQ(notes[2].step, 5u);
  EXPECT_EQ(track.length, 320u);
  EXPECT_EQ(track.length_samples, 320u * 48000 * 60 / (97 * 3));
  EXPECT_EQ(notes.back().first_sample, 317u * 48000 * 60 / (97 * 3));

  // Silence in the rest, sound from the sample the next note starts at.
  MusicPlayer player;
  player.play(&track);
  const std::vector<float> out = render(player, notes[1].first_sample + 500);
  const auto rest_start = static_cast<size_t>(notes[0].end_sample);
  const auto next = static_cast<size_t>(notes[1].first_sample);
  EXPECT_NE(out[rest_start - 200], 0.0f);
  for (size_t i = rest_start; i < next; ++i) ASSERT_EQ(out[i], 0.0f) << i;
  EXPECT_NE(out[next + 100], 0.0f);
}

// An instrument sounds with the effects' oscillator: a note without an attack opens at a zero
// crossing and moves smoothly from there, whatever its wave, so a drum or a pluck never clicks.
TEST(MusicTrack, ANoteWithoutAnAttackOpensAtZero) {
  for (const char* wave : {"sine", "triangle", "saw"}) {
    SCOPED_TRACE(wave);
    const MusicTrack track = parse_ok(std::string("instrument pluck\nwave ") + wave +
                                      "\nenvelope 0 0 1 0\npattern p\na4:4\nvoice pluck p\n");
    TrackPlayer player;
    player.start(&track, 0);
    std::vector<float> out(static_cast<size_t>(track.voices[0][0].end_sample), 0.0f);
    player.mix(out.data(), out.size());
    float loudest = 0;
    for (const float sample : out) loudest = std::max(loudest, std::abs(sample));
    ASSERT_GT(loudest, 1000.0f);
    EXPECT_LT(std::abs(out[0]), 0.02f * loudest);
    // A quarter of a 440 Hz cycle: every wave here climbs without a jump over it.
    EXPECT_LT(largest_step(out, 0, 27), 0.1f * loudest);
  }
}

TEST(MusicTrack, ALoopComesRoundSeamlesslyAndAOnceTrackEnds) {
  const std::string body = std::string("tempo 150\n") + kInstrument +
                           "instrument hiss\nwave noise\nenvelope 0 0.05 0 0.01\n"
                           "pattern a\nc4 e4 g4:2\npattern b\n@hiss c8 r g5:2\n"
                           "voice tone a*2 b\nvoice hiss b a*2\n";
  const MusicTrack looped = parse_ok("loop 4\n" + body);
  const MusicTrack once = parse_ok(body);
  const auto length = static_cast<size_t>(looped.length_samples);
  const auto from = static_cast<size_t>(looped.loop_sample);

  MusicPlayer player;
  player.play(&looped);
  const std::vector<float> out = render(player, length + 2 * (length - from));
  // Each pass after the first is the loop's part of the first, sample for sample.
  for (size_t i = length; i < out.size(); ++i)
    ASSERT_EQ(out[i], out[from + (i - length) % (length - from)]) << i;
  const float within = largest_step(out, MusicPlayer::kFadeInSamples, length);
  EXPECT_LE(largest_step(out, length - 64, length + 64), within);
  EXPECT_EQ(player.track(), &looped);

  player.play(&once);
  EXPECT_EQ(player.track(), &once);
  render(player, static_cast<size_t>(once.length_samples) - 1);
  EXPECT_EQ(player.track(), &once);
  render(player, 1 + MusicPlayer::kFadeOutSamples + 100);
  EXPECT_EQ(player.track(), nullptr);
  const std::vector<float> after = render(player, 100);
  EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](float s) { return s == 0; }));
}

TEST(MusicPlayer, ACrossFadeLeavesTheNewTrackAloneAndTheSameTrackGoesOn) {
  const MusicTrack low =
      parse_ok(std::string("loop\n") + kInstrument + "pattern p 4\nc3 e3 g3 c4\nvoice tone p\n");
  const MusicTrack high =
      parse_ok(std::string("loop\n") + kInstrument + "pattern p 4\na5 f5 d5 a4\nvoice tone p\n");
  MusicPlayer both;
  both.play(&low);
  render(both, 5000);
  both.play(&low);  // already playing: it goes on
  const std::vector<float> before = render(both, 5000);
  both.play(&high);
  const std::vector<float> fading = render(both, MusicPlayer::kFadeOutSamples + 4000);

  MusicPlayer reference;
  reference.play(&low);
  const std::vector<float> low_alone = render(reference, 15000);
  for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(before[i], low_alone[5000 + i]) << i;
  MusicPlayer fresh;
  fresh.play(&high);
  const std::vector<float> high_alone = render(fresh, fading.size());
  // The old track fades under the new one, and once it has gone the new one plays alone.
  EXPECT_NE(fading[1000], high_alone[1000]);
  for (size_t i = MusicPlayer::kFadeOutSamples + 100; i < fading.size(); ++i)
    ASSERT_EQ(fading[i], high_alone[i]) << i;
  // No click at the change: the mix moves no more than the tracks themselves do.
  std::vector<float> joined = before;
  joined.insert(joined.end(), fading.begin(), fading.end());
  EXPECT_LE(largest_step(joined, 4900, 5100),
            std::max(largest_step(low_alone, 2000, 15000), largest_step(high_alone, 2000, 9000)));
  EXPECT_EQ(both.track(), &high);
  both.play(nullptr);
  render(both, MusicPlayer::kFadeOutSamples + 100);
  EXPECT_EQ(both.track(), nullptr);
}

// A loud steady sound and the music under it; each switch, off and on again, must move the
// output by no more than a small step per sample and reach silence within its ramp.
TEST(Mixer, MuteAndMusicSwitchesRampAndKeepTheirPlace) {
  const MusicTrack track =
      parse_ok("loop\ninstrument soft\nwave triangle\npattern p 4\nc4 g4\nvoice soft p\n");
  const std::vector<int16_t> clip(20000, 12000);
  struct Case {
    const char* name;
    void (*set)(Mixer&, bool on);
    bool effects_stay;
  };
  const Case cases[] = {
      {"M", [](Mixer& m, bool on) { m.set_muted(!on); }, false},
      {"N", [](Mixer& m, bool on) { m.set_music_on(on); }, true},
  };
  for (const Case& c : cases) {
    Mixer mixer;
    mixer.play_music(&track);
    mixer.start(0, clip.data(), clip.size(), false);
    std::vector<int16_t> out(12000);
    mixer.mix(out.data(), 3000);
    c.set(mixer, false);
    mixer.mix(out.data() + 3000, 3000);
    c.set(mixer, true);
    mixer.mix(out.data() + 6000, 6000);
    int largest = 0;
    for (size_t i = 2500; i < out.size(); ++i)
      largest = std::max(largest, std::abs(out[i] - out[i - 1]));
    // The music's own waveform moves a few hundred a sample; a hard switch would move 12000.
    EXPECT_LT(largest, 1000) << c.name;
    for (size_t i = 3000 + Mixer::kToggleRampSamples; i < 6000; ++i)
      ASSERT_EQ(out[i], c.effects_stay ? 12000 : 0) << c.name << " " << i;
  }
}

// While the game is suspended the music fades out, stands still and then goes on: a track of
// two seconds paused after one ends a second after it is resumed.
TEST(Mixer, SuspendedMusicFadesOutAndGoesOnWhereItWas) {
  const MusicTrack track = parse_ok(
      "tempo 60\nsteps 1\ninstrument soft\nwave triangle\npattern p\nc4:2\nvoice soft p\n");
  ASSERT_EQ(track.length_samples, 96000u);
  Mixer mixer;
  mixer.play_music(&track);
  std::vector<int16_t> out(48000);
  mixer.mix(out.data(), 48000);
  mixer.set_music_paused(true);
  mixer.mix(out.data(), 48000);
  int largest = 0;
  for (size_t i = 1; i < Mixer::kToggleRampSamples; ++i)
    largest = std::max(largest, std::abs(out[i] - out[i - 1]));
  EXPECT_LT(largest, 1000);
  EXPECT_TRUE(std::all_of(out.begin() + Mixer::kToggleRampSamples, out.end(),
                          [](int16_t s) { return s == 0; }));
  EXPECT_EQ(mixer.music_track(), &track);
  mixer.set_music_paused(false);
  mixer.mix(out.data(), 43200);
  EXPECT_NE(out[43199], 0);
  EXPECT_EQ(mixer.music_track(), &track);
  mixer.mix(out.data(), 9600);
  EXPECT_EQ(mixer.music_track(), nullptr);
}

// A loud effect takes the music down by about half while it sounds, smoothly, and the music
// comes back once it has ended.
TEST(Mixer, TheMusicDipsUnderALoudEffect) {
  const MusicTrack track = parse_ok(
      "loop\ninstrument soft\nwave triangle\nenvelope 0 0 1 0\npattern p 16\nc4\nvoice soft p\n");
  const std::vector<int16_t> loud(9600, 16000);
  auto music_level = [](const std::vector<int16_t>& out, size_t from, size_t to, int effect) {
    int level = 0;
    for (size_t i = from; i < to; ++i) level = std::max(level, std::abs(out[i] - effect));
    return level;
  };
  Mixer mixer;
  mixer.play_music(&track);
  std::vector<int16_t> out(48000);
  mixer.mix(out.data(), 12000);
  mixer.start(0, loud.data(), loud.size(), false);
  mixer.mix(out.data() + 12000, 36000);
  const int alone = music_level(out, 6000, 12000, 0);
  const int under = music_level(out, 16000, 21600, 16000);
  const int after = music_level(out, 42000, 48000, 0);
  EXPECT_GT(alone, 4000);
  EXPECT_LT(under, alone * 6 / 10);
  EXPECT_GT(under, alone * 4 / 10);
  EXPECT_GT(after, alone * 9 / 10);
  // The dip is a glide: past the effect's own opening, the mix moves no more a sample than the
  // music alone does.
  int largest = 0;
  int own = 0;
  for (size_t i = 12100; i < 21600; ++i) largest = std::max(largest, std::abs(out[i] - out[i - 1]));
  for (size_t i = 1; i < 12000; ++i) own = std::max(own, std::abs(out[i] - out[i - 1]));
  EXPECT_LE(largest, own);
}

TEST(MusicList, ReadsNamesAsTheDataFilesAre) {
  EXPECT_EQ(read_music_list("// the list\ntitle\r\n story ,level1\n\n// end\n"),
            (std::vector<std::string>{"title", "story", "level1"}));
  EXPECT_TRUE(is_music_name("game_over"));
  EXPECT_FALSE(is_music_name("../title"));
  EXPECT_FALSE(is_music_name(""));
  EXPECT_EQ(music_file_name("title"), "music\\title.txt");
}

}  // namespace
