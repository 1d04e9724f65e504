// Parsing the text form of a sprite set. Every fault names the source file and line, because
// the person who meets it is editing that file by hand.
#include "art_source.h"

#include <cctype>
#include <sstream>

namespace {

// Turns the text of a sprite set into a colour legend and frames of character rows, stopping at
// the first fault. parse_art_source walks the lines, hands keyword lines to parse_keyword and the
// rest to check_row, and finishes with check_frames. All of them work on one ArtSource, so order
// in the text matters: the bit depth and the colours come before the first frame, and a row joins
// the frame opened last.
constexpr int kMaxSide = 4096;

std::string where(const std::string& path, int line) {
  return path + ":" + std::to_string(line) + ": ";
}

// getline removes only the newline, so the carriage return of a CRLF file goes here. Trailing
// blanks go too and never count towards a row's width.
std::string strip_line_end(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
    line.pop_back();
  }
  return line;
}

// The capacity includes the built-in '.' entry, so 1-bit art has room for one colour of its own.
// Depths without a colour table have no limit.
size_t legend_capacity(int bits) {
  if (bits == 1) return 2;
  if (bits == 4) return 16;
  if (bits == 8) return 256;
  return SIZE_MAX;
}

// Builds the value one hex digit at a time: in "00001A" the 1 becomes 1 * 16 + 10 = 26, which is
// 0x1A. On failure rgb may hold a partial value.
bool parse_rgb(const std::string& text, uint32_t& rgb) {
  if (text.size() != 6) return false;
  rgb = 0;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    const int digit = std::isdigit(static_cast<unsigned char>(c))
                          ? c - '0'
                          : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
    rgb = rgb * 16 + static_cast<uint32_t>(digit);
  }
  return true;
}

// One keyword line: "bits N", "colour K RRGGBB" or "frame [label]".
bool parse_keyword(const std::string& word, std::istringstream& rest, int line_number,
                   ArtSource& art, std::string& error) {
  const std::string at = where(art.path, line_number);
  if (word == "bits") {
    int bits = 0;
    if (!(rest >> bits) || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) {
      error = at + "bits must be 1, 4, 8, 24 or 32";
      return false;
    }
    // Zero means that no depth has been given yet.
    if (art.bits != 0) {
      error = at + "bits given twice";
      return false;
    }
    art.bits = bits;
    return true;
  }
  if (word == "colour") {
    std::string key;
    std::string hex;
    if (!(rest >> key >> hex) || key.size() != 1) {
      error = at + "a colour line is: colour KEY RRGGBB";
      return false;
    }
    // Rows are checked against the legend as they are read, so it must be complete by the first
    // frame.
    if (!art.frames.empty()) {
      error = at + "colours must come before the first frame";
      return false;
    }
    if (key == ".") {
      error = at + "'.' is always the transparent colour and cannot be redefined";
      return false;
    }
    if (art.colour_index(key[0]) >= 0) {
      error = at + "colour '" + key + "' defined twice";
      return false;
    }
    uint32_t rgb = 0;
    if (!parse_rgb(hex, rgb)) {
      error = at + "colour '" + key + "' needs six hex digits RRGGBB, not '" + hex + "'";
      return false;
    }
    if (rgb == kTransparentColour) {
      error = at + "colour '" + key + "' is the transparent colour; use '.' for it";
      return false;
    }
    art.legend.push_back({key[0], rgb});
    // The new colour is already counted here. When the colours precede the bits line, the depth is
    // still 0 and the check waits for the frame line.
    if (art.bits != 0 && art.legend.size() > legend_capacity(art.bits)) {
      error = at + "too many colours for " + std::to_string(art.bits) + "-bit pixels";
      return false;
    }
    return true;
  }
  // "frame": the rows that follow, up to the next keyword, are one frame.
  if (art.bits == 0) {
    error = at + "bits must be given before the first frame";
    return false;
  }
  // Catches a legend written before its depth: three colours and then "bits 1" make four entries
  // with '.', over the limit of 2.
  if (art.legend.size() > legend_capacity(art.bits)) {
    error = at + "too many colours for " + std::to_string(art.bits) + "-bit pixels";
    return false;
  }
  art.frames.push_back({line_number, {}});
  return true;
}

bool check_row(const std::string& row, int line_number, ArtSource& art, std::string& error) {
  const std::string at = where(art.path, line_number);
  if (art.frames.empty()) {
    error = at + "picture row outside a frame (start one with 'frame')";
    return false;
  }
  for (size_t i = 0; i < row.size(); ++i) {
    if (art.colour_index(row[i]) < 0) {
      error = at + "column " + std::to_string(i + 1) + ": '" + std::string(1, row[i]) +
              "' is not in the colour legend";
      return false;
    }
  }
  const ArtFrame& first = art.frames.front();
  // The first row of frame 0 sets the width for the whole set; that row is compared with itself.
  // If frame 0 is empty, widths go unchecked here, but check_frames then refuses the set.
  const size_t width = first.rows.empty() ? row.size() : first.rows[0].size();
  if (row.size() != width) {
    error = at + "row is " + std::to_string(row.size()) + " pixels wide, the set is " +
            std::to_string(width);
    return false;
  }
  if (row.size() > static_cast<size_t>(kMaxSide)) {
    error = at + "row wider than " + std::to_string(kMaxSide) + " pixels";
    return false;
  }
  art.frames.back().rows.push_back(row);
  return true;
}

// Runs after the last line, since a frame's height is known only once its rows have ended. Success
// guarantees at least one frame and no empty ones, which ArtSource::width() needs to read rows[0].
bool check_frames(ArtSource& art, int last_line, std::string& error) {
  if (art.frames.empty()) {
    error = where(art.path, last_line) + "no frames";
    return false;
  }
  const size_t height = art.frames[0].rows.size();
  for (const ArtFrame& frame : art.frames) {
    if (frame.rows.empty()) {
      error = where(art.path, frame.line) + "frame has no rows";
      return false;
    }
    if (frame.rows.size() != height) {
      error = where(art.path, frame.line) + "frame is " + std::to_string(frame.rows.size()) +
              " rows high, frame 0 is " + std::to_string(height);
      return false;
    }
    if (frame.rows.size() > static_cast<size_t>(kMaxSide)) {
      error = where(art.path, frame.line) + "frame higher than " + std::to_string(kMaxSide);
      return false;
    }
  }
  return true;
}

}  // namespace

// The position found is also the pixel's palette index when the BMP is encoded.
int ArtSource::colour_index(char key) const {
  for (size_t i = 0; i < legend.size(); ++i) {
    if (legend[i].key == key) return static_cast<int>(i);
  }
  return -1;
}

bool parse_art_source(const std::string& path, const std::string& text, ArtSource& art,
                      std::string& error) {
  // Drops whatever the caller's object held; after a failure it keeps what was parsed up to the
  // fault.
  art = ArtSource{};
  art.path = path;
  // Goes in first, so '.' has index 0 and a source that redefines it is refused.
  art.legend.push_back({'.', kTransparentColour});
  std::istringstream lines(text);
  std::string raw;
  int line_number = 0;
  while (std::getline(lines, raw)) {
    ++line_number;
    const std::string line = strip_line_end(raw);
    const size_t start = line.find_first_not_of(" \t");
    // A blank line does not end a frame; rows after it still join the same one.
    if (start == std::string::npos) continue;
    if (line.compare(start, 2, "//") == 0) continue;
    std::istringstream words(line.substr(start));
    std::string word;
    words >> word;
    if (word == "bits" || word == "colour" || word == "frame") {
      if (!parse_keyword(word, words, line_number, art, error)) return false;
      continue;
    }
    // Keywords may be indented, rows may not. Trailing blanks are already gone, so a blank found
    // here lies before or between the characters.
    if (start != 0 || line.find_first_of(" \t") != std::string::npos) {
      error = where(path, line_number) + "unknown line (rows hold legend keys only)";
      return false;
    }
    if (!check_row(line, line_number, art, error)) return false;
  }
  return check_frames(art, line_number, error);
}
