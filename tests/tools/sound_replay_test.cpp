// Sound on the scripted platform: a replay plays out the same with its sounds present, absent
// or unlisted, the rendered mix puts each sound at the sample of its virtual time, loops end
// with their last hold, and M mutes below the game.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "assets/sounds.h"
#include "platform/internal/mixer.h"
#include "platform/internal/wav.h"
#include "platform/platform.h"
#include "platform/script/script_platform.h"
#include "replay/replay.h"
#include "shell/program.h"
#include "state/game_state.h"
#include "support/run_command.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

Script parse(const std::string& text) {
  Script script;
  std::string error;
  EXPECT_TRUE(parse_script(text, script, error)) << error;
  return script;
}

std::vector<int16_t> read_mix(const fs::path& path) {
  const std::string bytes = read_bytes(path);
  std::vector<int16_t> samples;
  const WavOutcome outcome =
      decode_wav(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), samples);
  EXPECT_EQ(outcome.fault, WavFault::kNone) << describe_wav_fault(outcome);
  return samples;
}

int64_t sample_of(double seconds) {
  return std::llround(seconds * kSoundRate);
}

// The recorded whole game, replayed in a copy of the content directory made as `spoil` says,
// with its trace and pictures at moments of play, saucers, a lost life and the ending.
struct GameRecord {
  std::string trace;
  std::vector<std::string> shots;
};

GameRecord replay_whole_game(const std::string& name, void (*spoil)(const fs::path& dir)) {
  const fs::path home = fs::current_path();
  const ScratchDir scratch("sound-replay-" + name);
  const fs::path& dir = scratch.path();
  fs::copy(home, dir, fs::copy_options::recursive);
  spoil(dir);
  std::ifstream file(std::string(ZORBLAX_SOURCE_DIR) + "/tests/scenario/whole_game.script");
  std::ostringstream text;
  text << file.rdbuf();

  ReplayOptions options;
  options.trace_path = (dir / "trace.jsonl").string();
  for (const double t : {12.0, 40.0, 75.0, 120.0, 180.0, 230.0}) {
    options.shots.push_back(
        {t, (dir / ("shot" + std::to_string(static_cast<int>(t)) + ".png")).string()});
  }
  fs::current_path(dir);
  const ReplayResult result = replay_program(parse(text.str()), options, run_program);
  fs::current_path(home);
  EXPECT_TRUE(result.problems.empty()) << name;

  GameRecord record;
  record.trace = read_bytes(options.trace_path);
  for (const ReplayShot& shot : options.shots) record.shots.push_back(read_bytes(shot.path));
  return record;
}

// The trace without its music key, which alone may differ with the music's files.
std::string without_music(const std::string& trace) {
  std::string out;
  size_t at = 0;
  for (size_t key = trace.find(",\"music\":"); key != std::string::npos;
       key = trace.find(",\"music\":", at)) {
    out += trace.substr(at, key - at);
    at = trace.find('}', key);
  }
  return out + trace.substr(at);
}

size_t count_of(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(SoundReplay, TheGameIsTheSameWithSoundsAndMusicPresentAbsentOrUnlisted) {
  const GameRecord present = replay_whole_game("present", [](const fs::path&) {});
  const GameRecord absent =
      replay_whole_game("absent", [](const fs::path& dir) { fs::remove_all(dir / "sound"); });
  const GameRecord unlisted = replay_whole_game(
      "unlisted", [](const fs::path& dir) { fs::remove(dir / "data" / "sounds.txt"); });
  const GameRecord no_music = replay_whole_game(
      "no-music", [](const fs::path& dir) { fs::remove(dir / "data" / "music.txt"); });
  const GameRecord bad_track = replay_whole_game("bad-track", [](const fs::path& dir) {
    std::ofstream(dir / "music" / "level1.txt", std::ios::app) << "pattern broken\nh4\n";
  });
  // The trace names the sounds the game asked for, which the files have no say in.
  ASSERT_NE(present.trace.find("\"sounds\":[\"shot_light\""), std::string::npos);
  ASSERT_NE(present.trace.find("\"saucer\""), std::string::npos);
  EXPECT_TRUE(present.trace == absent.trace);
  EXPECT_TRUE(present.trace == unlisted.trace);
  EXPECT_TRUE(without_music(present.trace) == without_music(no_music.trace));
  EXPECT_TRUE(without_music(present.trace) == without_music(bad_track.trace));
  for (size_t i = 0; i < present.shots.size(); ++i) {
    EXPECT_FALSE(present.shots[i].empty()) << i;
    EXPECT_TRUE(present.shots[i] == absent.shots[i]) << i;
    EXPECT_TRUE(present.shots[i] == unlisted.shots[i]) << i;
    EXPECT_TRUE(present.shots[i] == no_music.shots[i]) << i;
    EXPECT_TRUE(present.shots[i] == bad_track.shots[i]) << i;
  }
  // Every line names the track of its frame, or null: each level its own, a faulty track and a
  // missing list silence.
  const size_t lines = count_of(present.trace, "\n");
  EXPECT_EQ(count_of(present.trace, ",\"music\":"), lines);
  for (const char* track :
       {"story", "level1", "level2", "level3", "level4", "level5", "cleared", "ending"}) {
    EXPECT_NE(present.trace.find(std::string("\"music\":\"") + track + "\"}"), std::string::npos)
        << track;
  }
  EXPECT_EQ(count_of(no_music.trace, ",\"music\":null}"), lines);
  EXPECT_EQ(bad_track.trace.find("\"music\":\"level1\""), std::string::npos);
  EXPECT_NE(bad_track.trace.find("\"music\":\"level2\""), std::string::npos);
}

// A small stand-in: a steady 1000 of a known length in slot 0, another sound in slot 1 held as
// a loop for a while, flips of 1 ms and requests at odd virtual times.
constexpr size_t kToneLength = 480;

void write_sound(const fs::path& path, int16_t level, size_t length) {
  const std::vector<int16_t> samples(length, level);
  const std::vector<uint8_t> bytes = encode_wav(samples.data(), samples.size(), 1, kSoundRate);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

fs::path tone_dir;

void flip_until(double t) {
  while (script_time() < t) set_pages(0, 0);
}

void tone_program(GameState&) {
  open_screen(320, 240, 32, 2, 0);
  load_sound(0, (tone_dir / "tone.wav").string());
  load_sound(1, (tone_dir / "hum.wav").string());
  flip_until(0.0123);
  play_sound(0);
  flip_until(0.05);
  // Held every frame from 0.05 s to 0.08 s.
  while (script_time() < 0.08) {
    hold_sound(1);
    set_pages(0, 0);
  }
  flip_until(0.3);
  exit_program(0);
}

class ToneReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    tone_dir = scratch_.path();
    write_sound(tone_dir / "tone.wav", 1000, kToneLength);
    write_sound(tone_dir / "hum.wav", 300, 100);
  }

  std::vector<int16_t> replay(const std::string& script, std::string* trace = nullptr) {
    ReplayOptions options;
    options.audio_path = (tone_dir / "mix.wav").string();
    if (trace != nullptr) options.trace_path = (tone_dir / "trace.jsonl").string();
    const ReplayResult result =
        replay_program(parse("frame-time 0.001\n" + script), options, tone_program);
    EXPECT_TRUE(result.problems.empty());
    EXPECT_EQ(result.status, 0);
    if (trace != nullptr) *trace = read_bytes(options.trace_path);
    return read_mix(options.audio_path);
  }

  ScratchDir scratch_{"tone"};
};

TEST_F(ToneReplay, EachSoundStartsAtTheSampleOfItsVirtualTime) {
  std::string trace;
  const std::vector<int16_t> mix = replay("1 end\n", &trace);
  const std::vector<ScriptSound>& starts = script_sound_starts();
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0].sound, 0);
  EXPECT_GE(starts[0].time, 0.0123);
  EXPECT_EQ(mix.size(), static_cast<size_t>(sample_of(script_time())));

  const auto tone = static_cast<size_t>(sample_of(starts[0].time));
  const auto hum = static_cast<size_t>(sample_of(starts[1].time));
  // The last hold came in the frame before 0.08 s; the loop ends a hold time later, faded.
  const auto hum_end = static_cast<size_t>(sample_of(0.08 + kSoundHoldSeconds));
  ASSERT_LT(hum_end + 1000, mix.size());
  for (size_t i = 0; i < tone; ++i) ASSERT_EQ(mix[i], 0) << i;
  for (size_t i = tone; i < tone + kToneLength; ++i) ASSERT_EQ(mix[i], 1000) << i;
  for (size_t i = tone + kToneLength; i < hum; ++i) ASSERT_EQ(mix[i], 0) << i;
  for (size_t i = hum; i < hum_end - 200; ++i) ASSERT_EQ(mix[i], 300) << i;
  for (size_t i = hum_end + Mixer::kReleaseSamples; i < mix.size(); ++i) ASSERT_EQ(mix[i], 0) << i;

  // Each start is traced once, in the line of the flip that followed it.
  EXPECT_EQ(trace.find("\"sounds\":[\"shot_light\"]"), trace.rfind("\"sounds\":[\"shot_light\"]"));
  EXPECT_NE(trace.find("\"sounds\":[\"shot_medium\"]"), std::string::npos);
  EXPECT_NE(trace.find("\"sounds\":[]"), std::string::npos);
}

TEST_F(ToneReplay, MMutesAndUnmutesTheMixButNotTheRequests) {
  // M (scan code 50) goes down at 0.0125 s, mid-tone, and again at 0.06 s, mid-hum.
  const std::vector<int16_t> mix = replay("0.0125 down 50\n0.013 up 50\n0.06 down 50\n1 end\n");
  EXPECT_FALSE(script_muted());
  EXPECT_EQ(script_sound_starts().size(), 2u);
  const auto tone = static_cast<size_t>(sample_of(script_sound_starts()[0].time));
  const auto muted = static_cast<size_t>(sample_of(0.0125));
  const auto unmuted = static_cast<size_t>(sample_of(0.06));
  for (size_t i = tone; i < muted; ++i) ASSERT_EQ(mix[i], 1000) << i;
  // The switch ramps over a few milliseconds each way instead of clicking. The key is seen at
  // the platform call that follows its time, which may come with the tone's own start.
  const size_t ramp = std::max(muted, tone);
  for (size_t i = ramp + 1; i < ramp + Mixer::kToggleRampSamples; ++i)
    ASSERT_LE(std::abs(mix[i] - mix[i - 1]), 10) << i;
  for (size_t i = ramp + Mixer::kToggleRampSamples; i < unmuted; ++i) ASSERT_EQ(mix[i], 0) << i;
  EXPECT_LT(mix[unmuted], 300);
  EXPECT_EQ(mix[unmuted + Mixer::kToggleRampSamples], 300);
}

// The real game on the tool: the title menu's click is heard at its own sample and nothing
// before it.
TEST(SoundReplay, TheToolRendersTheMenuClickAtItsSample) {
  const ScratchDir scratch("sound-tool");
  const fs::path& dir = scratch.path();
  // Without the music, so the click is the only sound before it.
  const fs::path content = dir / "content";
  fs::copy(fs::current_path(), content, fs::copy_options::recursive);
  fs::remove(content / "data" / "music.txt");
  const std::string tool = std::string(ZORBLAX_BINARY_DIR) + "/zorblax-tool";
  const std::string script =
      std::string(ZORBLAX_SOURCE_DIR) + "/tests/tools/scripts/title_quit.script";
  const std::string mix_path = (dir / "mix.wav").string();
  const std::string trace_path = (dir / "trace.jsonl").string();
  const RunResult run =
      run_command({tool, "replay", script, "--trace", trace_path, "--audio", mix_path},
                  in_directory(content.string()));
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<int16_t> mix = read_mix(mix_path);
  std::vector<int16_t> click;
  ASSERT_EQ(read_wav(host_path(sound_file_name("menu_click")), click).fault, WavFault::kNone);

  // The switch is clicked at 0.10 s and read at the first mouse look after it.
  size_t first = 0;
  while (first < mix.size() && mix[first] == 0) ++first;
  ASSERT_LT(first, mix.size());
  EXPECT_GE(first, static_cast<size_t>(sample_of(0.10)));
  EXPECT_LT(first, static_cast<size_t>(sample_of(0.11)));
  // The click's own samples from where it starts (its envelope may open on a zero).
  const size_t start =
      first -
      (std::find_if(click.begin(), click.end(), [](int16_t s) { return s != 0; }) - click.begin());
  for (size_t i = 0; i < click.size(); ++i) ASSERT_EQ(mix[start + i], click[i]) << i;
  // Quit at 0.3 s clicks again, and the run ends straight after.
  for (size_t i = start + click.size(); i < static_cast<size_t>(sample_of(0.3)); ++i)
    ASSERT_EQ(mix[i], 0) << i;
  EXPECT_NE(read_bytes(trace_path).find("\"sounds\":[\"menu_click\"]"), std::string::npos);
}

}  // namespace
