// The music the game asks for at each of its scenes, by the names "data\music.txt" gives the
// tracks. The platform plays them; the game only says which scene it is in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::string_view kMusicTitle = "title";
inline constexpr std::string_view kMusicStory = "story";  // under the intro story
inline constexpr std::string_view kMusicBanner = "banner";
inline constexpr std::string_view kMusicCleared = "cleared";
inline constexpr std::string_view kMusicGameOver = "game_over";
inline constexpr std::string_view kMusicEnding = "ending";  // a fanfare, then under the story

// The track of a level's play: "level1" to "level5".
inline std::string level_music(int32_t level) {
  return "level" + std::to_string(level);
}
