// The content check behind `zorblax-tool check`: reads the content directory that is the
// working directory exactly as the game does, and lists every break of the limits the game
// trusts (faults) and every place where the game will do something the modder may not expect
// (warnings), each naming its file and its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ContentReport {
  std::vector<std::string> faults;
  std::vector<std::string> warnings;
  int32_t sets = 0;
  int64_t frames = 0;
  size_t frame_bytes = 0;  // what the catalogue allocates for the frames it keeps and their tables
  int32_t weapons = 0;
  int64_t aliens = 0;
  int32_t sounds = 0;  // listed sound files that play
  int32_t tracks = 0;  // music tracks that read
};

ContentReport check_content();
