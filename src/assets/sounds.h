// The game's sound events and the sound list "data\sounds.txt" that names a file for each. The
// events are the platform's sound slots, numbered in the list's fixed order; a game hook is one
// play_sound (or, for a steady noise, hold_sound) of its event.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class DataFile;

enum SoundEvent : int {
  kSoundShotLight,   // the ship fires a weapon of damage 1
  kSoundShotMedium,  // ... of damage 2
  kSoundShotHeavy,   // ... of damage 3 or more
  kSoundAlienShot,
  kSoundAlienHit,  // hit but not destroyed
  kSoundAlienDestroyed,
  kSoundShipHit,  // a hit the shield takes
  kSoundLifeLost,
  kSoundBarrierHit,
  kSoundBarrierDestroyed,
  kSoundSaucer,  // held while a saucer crosses
  kSoundSaucerDestroyed,
  kSoundWeaponPickup,
  kSoundLifePickup,
  kSoundLevelBanner,
  kSoundLevelCleared,
  kSoundGameOver,
  kSoundMenuClick,
  kSoundPause,
  kSoundResume,
  kSoundEvents
};

// The events' own names, in list order: what traces and the content check call them.
inline constexpr std::string_view kSoundEventNames[kSoundEvents] = {
    "shot_light",      "shot_medium",      "shot_heavy",    "alien_shot",  "alien_hit",
    "alien_destroyed", "ship_hit",         "life_lost",     "barrier_hit", "barrier_destroyed",
    "saucer",          "saucer_destroyed", "weapon_pickup", "life_pickup", "level_banner",
    "level_cleared",   "game_over",        "menu_click",    "pause",       "resume",
};

inline constexpr const char* kSoundListFile = "data\\sounds.txt";

// The list's word for an event that is meant to be silent.
inline constexpr std::string_view kSilentSound = "none";

// The ship's shot by the weapon's damage.
SoundEvent ship_shot_sound(int32_t damage);

// A name the list may give: 1 to 64 letters, digits, '_' or '-', so a file name made from it
// stays inside the sound folder.
bool is_sound_name(std::string_view name);

// The file an event's name plays: "sound\" + name + ".wav".
std::string sound_file_name(std::string_view name);

// The list's names in event order: as many as its count says and the file holds, at most one a
// event; an unreadable count reads as 0.
std::vector<std::string> read_sound_list(DataFile& file);

// Reads "data\sounds.txt" and loads each event's file into its slot. A missing list, a bad
// name or a file that will not load leaves that event silent.
void load_sounds();
