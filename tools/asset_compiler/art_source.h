// The text form of a sprite set: a colour legend and one block of character rows per frame,
// so the game's pictures can be drawn, reviewed and modded in a text editor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The colour every reader treats as "not drawn"; '.' always stands for it.
inline constexpr uint32_t kTransparentColour = 0xFF00FFu;

struct ArtColour {
  char key = '.';
  uint32_t rgb = kTransparentColour;  // 0xRRGGBB
};

struct ArtFrame {
  int line = 0;  // line of the source where the frame's block begins
  std::vector<std::string> rows;
};

struct ArtSource {
  std::string path;
  int bits = 0;                   // bits per pixel of the BMP files: 1, 4, 8, 24 or 32
  std::vector<ArtColour> legend;  // '.' first, then the source's colours in order
  std::vector<ArtFrame> frames;

  int width() const { return frames.empty() ? 0 : static_cast<int>(frames[0].rows[0].size()); }
  int height() const { return frames.empty() ? 0 : static_cast<int>(frames[0].rows.size()); }
  // Index of the key in the legend, or -1.
  int colour_index(char key) const;
};

// Reads and checks one source file. On a fault returns false with `error` set to
// "PATH:LINE: what is wrong".
bool parse_art_source(const std::string& path, const std::string& text, ArtSource& art,
                      std::string& error);
