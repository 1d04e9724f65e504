// The game's sound events and the sound list "data\sounds.txt" that names a file for each. The
// events are the platform's sound slots, numbered in the list's fixed order; a game hook is one
// play_sound (or, for a steady noise, hold_sound) of its event.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class DataFile;

// The one list of the game's sound events, in the sound list's fixed order: each event's
// constant and its name. The name is what data\sounds.txt lists for the event, what the source
// content/sound/NAME.txt is rendered from, and what traces and the content check call it; a test
// holds the shipped list and the sources to this one.
#define ZORBLAX_SOUND_EVENTS(EVENT)                                                \
  EVENT(kSoundShotLight, "shot_light")   /* the ship fires a weapon of damage 1 */ \
  EVENT(kSoundShotMedium, "shot_medium") /* ... of damage 2 */                     \
  EVENT(kSoundShotHeavy, "shot_heavy")   /* ... of damage 3 or more */             \
  EVENT(kSoundAlienShot, "alien_shot")                                             \
  EVENT(kSoundAlienHit, "alien_hit") /* hit but not destroyed */                   \
  EVENT(kSoundAlienDestroyed, "alien_destroyed")                                   \
  EVENT(kSoundShipHit, "ship_hit") /* a hit the shield takes */                    \
  EVENT(kSoundLifeLost, "life_lost")                                               \
  EVENT(kSoundBarrierHit, "barrier_hit")                                           \
  EVENT(kSoundBarrierDestroyed, "barrier_destroyed")                               \
  EVENT(kSoundSaucer, "saucer") /* held while a saucer crosses */                  \
  EVENT(kSoundSaucerDestroyed, "saucer_destroyed")                                 \
  EVENT(kSoundWeaponPickup, "weapon_pickup")                                       \
  EVENT(kSoundLifePickup, "life_pickup")                                           \
  EVENT(kSoundLevelBanner, "level_banner")                                         \
  EVENT(kSoundLevelCleared, "level_cleared")                                       \
  EVENT(kSoundGameOver, "game_over")                                               \
  EVENT(kSoundMenuClick, "menu_click")                                             \
  EVENT(kSoundPause, "pause")                                                      \
  EVENT(kSoundResume, "resume")

#define ZORBLAX_SOUND_EVENT_CONSTANT(constant, name) constant,
enum SoundEvent : int { ZORBLAX_SOUND_EVENTS(ZORBLAX_SOUND_EVENT_CONSTANT) kSoundEvents };
#undef ZORBLAX_SOUND_EVENT_CONSTANT

// The events' own names, in list order.
#define ZORBLAX_SOUND_EVENT_NAME(constant, name) name,
inline constexpr std::string_view kSoundEventNames[kSoundEvents] = {
    ZORBLAX_SOUND_EVENTS(ZORBLAX_SOUND_EVENT_NAME)};
#undef ZORBLAX_SOUND_EVENT_NAME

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
