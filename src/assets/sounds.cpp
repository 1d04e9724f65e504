// The sound list: one name per event in a fixed order, read with the data files' own tokens,
// so a modder changes the game's sounds the way the art and the levels are changed.
#include "assets/sounds.h"

#include "assets/data_file.h"
#include "platform/platform.h"

// Each event plays from the platform's slot of its own number.
static_assert(kSoundEvents <= kSoundSlots);

namespace {

constexpr size_t kMaxSoundName = 64;

bool is_name_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

}  // namespace

SoundEvent ship_shot_sound(int32_t damage) {
  if (damage >= 3) return kSoundShotHeavy;
  return damage == 2 ? kSoundShotMedium : kSoundShotLight;
}

bool is_sound_name(std::string_view name) {
  if (name.empty() || name.size() > kMaxSoundName) return false;
  for (const char c : name) {
    if (!is_name_character(c)) return false;
  }
  return true;
}

std::string sound_file_name(std::string_view name) {
  return "sound\\" + std::string(name) + ".wav";
}

std::vector<std::string> read_sound_list(DataFile& file) {
  int32_t count = next_data_integer(file);
  if (count > kSoundEvents) count = kSoundEvents;
  std::vector<std::string> names;
  for (int32_t i = 0; i < count; ++i) {
    std::string name = next_data_token(file);
    if (name.empty() && file.at_end()) break;
    names.push_back(std::move(name));
  }
  return names;
}

void load_sounds() {
  DataFile file(kSoundListFile);
  const std::vector<std::string> names = read_sound_list(file);
  for (size_t event = 0; event < names.size(); ++event) {
    const std::string& name = names[event];
    if (name == kSilentSound || !is_sound_name(name)) continue;
    load_sound(static_cast<int>(event), sound_file_name(name));
  }
}
