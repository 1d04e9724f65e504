// The sound list through the game's token reader (missing, short, too long, bad names), the
// loading of what it names on the scripted platform, and the game's own compiled sounds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "assets/data_file.h"
#include "assets/sounds.h"
#include "platform/internal/mixer.h"
#include "platform/internal/wav.h"
#include "platform/platform.h"
#include "platform/script/script_platform.h"
#include "support/scratch_dir.h"

namespace {

// The list read from a file holding the text; an empty text stands for a missing file.
std::vector<std::string> list_of(const std::string& text) {
  if (text.empty()) {
    DataFile missing(nullptr);
    return read_sound_list(missing);
  }
  const ScratchDir scratch("sound-list");
  const std::string path = scratch.file("sounds.txt");
  std::FILE* written = std::fopen(path.c_str(), "wb");
  if (written == nullptr) return {"(cannot write the list)"};
  std::fwrite(text.data(), 1, text.size(), written);
  std::fclose(written);
  DataFile file(std::fopen(path.c_str(), "rb"));
  return read_sound_list(file);
}

TEST(SoundList, ReadsAsManyNamesAsItsCountAndTheFileGive) {
  EXPECT_EQ(list_of("3\n// a comment\nbang\nzap\nboom\nextra\n"),
            (std::vector<std::string>{"bang", "zap", "boom"}));
  // Short: the count promises more than the file holds.
  EXPECT_EQ(list_of("5, bang, zap"), (std::vector<std::string>{"bang", "zap"}));
  // No more names than there are events, whatever the count says.
  std::string many = "1000000\n";
  for (int i = 0; i < 40; ++i) many += "s" + std::to_string(i) + "\n";
  EXPECT_EQ(list_of(many).size(), static_cast<size_t>(kSoundEvents));
  for (const char* nothing : {"", "0\nbang\n", "-3\nbang\n", "many\nbang\n"}) {
    EXPECT_TRUE(list_of(nothing).empty()) << nothing;
  }
  DataFile missing("data\\no-such-list.txt");
  EXPECT_TRUE(read_sound_list(missing).empty());
}

// The shipped list and the sound sources follow the game's one list of events: the list names
// every event in its order and nothing more, and each name has its source, with none left over.
TEST(SoundList, ShippedListAndSourcesFollowTheEvents) {
  const std::filesystem::path content = std::filesystem::path(ZORBLAX_SOURCE_DIR) / "content";
  const std::string list_path = (content / "data" / "sounds.txt").string();
  const std::vector<std::string> events(std::begin(kSoundEventNames), std::end(kSoundEventNames));
  {
    DataFile count(std::fopen(list_path.c_str(), "r"));
    EXPECT_EQ(next_data_integer(count), kSoundEvents) << list_path;
  }
  DataFile list(std::fopen(list_path.c_str(), "r"));
  EXPECT_EQ(read_sound_list(list), events) << list_path;
  EXPECT_EQ(next_data_token(list), "") << list_path << " names more than the events";

  std::set<std::string> sources;
  for (const auto& entry : std::filesystem::directory_iterator(content / "sound")) {
    if (entry.path().extension() == ".txt") sources.insert(entry.path().stem().string());
  }
  EXPECT_EQ(sources, std::set<std::string>(events.begin(), events.end()))
      << "content/sound/ holds a source for each event and nothing else";
}

TEST(SoundList, NamesStayInsideTheSoundFolder) {
  for (const char* good : {"bang", "shot_light", "A-1", "x"}) {
    EXPECT_TRUE(is_sound_name(good)) << good;
  }
  for (const char* bad :
       {"", "..", "../data/sprites", "a/b", "a\\b", "bang ", " bang", "a.wav", "bäng", "c:x"}) {
    EXPECT_FALSE(is_sound_name(bad)) << bad;
  }
  EXPECT_FALSE(is_sound_name(std::string(65, 'a')));
  EXPECT_TRUE(is_sound_name(std::string(64, 'a')));
  EXPECT_EQ(sound_file_name("bang"), "sound\\bang.wav");
}

TEST(SoundList, ShipShotByDamage) {
  const std::pair<int32_t, SoundEvent> cases[] = {{-5, kSoundShotLight}, {0, kSoundShotLight},
                                                  {1, kSoundShotLight},  {2, kSoundShotMedium},
                                                  {3, kSoundShotHeavy},  {99, kSoundShotHeavy}};
  for (const auto& [damage, sound] : cases) EXPECT_EQ(ship_shot_sound(damage), sound) << damage;
}

// Every event's slot, played once at its own moment, and the mix rendered: an event whose
// slot loaded is heard, one that did not is silent.
std::vector<bool> heard_events() {
  std::vector<bool> heard;
  for (int event = 0; event < kSoundEvents; ++event) {
    const size_t before = render_script_mix().size();
    play_sound(event);
    sleep_ms(50);
    const std::vector<int16_t> mix = render_script_mix();
    bool any = false;
    for (size_t i = before; i < mix.size(); ++i) any = any || mix[i] != 0;
    heard.push_back(any);
    sleep_ms(3000);  // the longest effect is over before the next
  }
  return heard;
}

TEST(SoundList, LoadsTheShippedSoundsIntoTheirEventsSlots) {
  reset_script_platform(Script{});
  load_sounds();
  const std::vector<bool> heard = heard_events();
  for (int event = 0; event < kSoundEvents; ++event) {
    EXPECT_TRUE(heard[static_cast<size_t>(event)]) << kSoundEventNames[event];
  }
}

// The test runs in a copy of the content directory whose list is spoilt; the game's own
// content is left alone.
class SpoiltList : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories("data");
    std::filesystem::copy(scratch_.previous() / "sound", "sound");
    reset_script_platform(Script{});
  }
  void write_list(const std::string& text) {
    std::FILE* file = std::fopen("data/sounds.txt", "w");
    std::fputs(text.c_str(), file);
    std::fclose(file);
  }
  ScratchWorkingDir scratch_{"sound-list"};
};

TEST_F(SpoiltList, AMissingListIsSilence) {
  load_sounds();
  for (const bool heard : heard_events()) EXPECT_FALSE(heard);
}

TEST_F(SpoiltList, BadNamesMissingFilesAndNoneAreSilentTheRestPlays) {
  // Event 1 names a file outside the folder, 2 a missing file, 3 is silent on purpose, 4 names
  // a file that is no WAV; 5 onwards are beyond the list's count.
  write_list("5\nshot_light\n../sound/shot_medium\nno_such_sound\nnone\nbroken\nalien_hit\n");
  std::FILE* broken = std::fopen("sound/broken.wav", "w");
  std::fputs("RIFF\x10\0\0\0WAVEjunk", broken);
  std::fclose(broken);
  load_sounds();
  const std::vector<bool> heard = heard_events();
  EXPECT_TRUE(heard[0]);
  for (size_t event = 1; event < heard.size(); ++event) EXPECT_FALSE(heard[event]) << event;
}

TEST(SoundSlots, LoadRefusesSlotsOutsideTheTableAndKeepsTheOldSound) {
  reset_script_platform(Script{});
  EXPECT_FALSE(load_sound(-1, "sound\\shot_light.wav"));
  EXPECT_FALSE(load_sound(kSoundSlots, "sound\\shot_light.wav"));
  EXPECT_TRUE(load_sound(0, "sound\\shot_light.wav"));
  EXPECT_FALSE(load_sound(0, "sound\\no_such_sound.wav"));
  play_sound(0);
  play_sound(-1);
  play_sound(kSoundSlots);
  sleep_ms(20);
  ASSERT_EQ(script_sound_starts().size(), 1u);
  bool any = false;
  for (const int16_t s : render_script_mix()) any = any || s != 0;
  EXPECT_TRUE(any);
}

// The tests run in the built content directory, where the asset compiler has put every sound.
TEST(WavReader, ReadsEveryCompiledSoundOfTheGame) {
  for (const std::string_view name : kSoundEventNames) {
    std::vector<int16_t> samples;
    const std::string path = host_path(sound_file_name(name));
    const WavOutcome outcome = read_wav(path, samples);
    EXPECT_EQ(outcome.fault, WavFault::kNone) << path << ": " << describe_wav_fault(outcome);
    // Effects, not music: between a few milliseconds and a few seconds, and never silent.
    EXPECT_GT(samples.size(), static_cast<size_t>(kSoundRate / 100)) << path;
    EXPECT_LT(samples.size(), static_cast<size_t>(kSoundRate * 3)) << path;
    int peak = 0;
    for (const int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 1000) << path;
    // Alone, no effect reaches the mixer's limiter: it is there for stacks of them.
    EXPECT_LT(peak, Mixer::kCeiling) << path << " would drown the others";
  }
}

}  // namespace
