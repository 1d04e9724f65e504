// The game names its files the way its data was first written, with "\" between directories;
// this is the one place that turns such a name into a path of the host's file system.
#include <algorithm>

#include "platform/platform.h"

// Paths stay relative, so they resolve against the working directory like the game expects.
std::string host_path(std::string_view game_path) {
  std::string path(game_path);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}
