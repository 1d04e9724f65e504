// Reads the text of an input script into timed events, so that tests, the replay tool and
// anyone writing a script by hand get one strict format and errors that name the line.
#include <charconv>
#include <cmath>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/script/script_platform.h"

namespace {

using Kind = ScriptEvent::Kind;

std::vector<std::string_view> split_words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
    size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// Whole-token parses only: "1.5x" or "12abc" are mistakes, not 1.5 and 12.
bool read_seconds(std::string_view word, double& value) {
  const char* end = word.data() + word.size();
  auto [next, error] = std::from_chars(word.data(), end, value);
  return error == std::errc() && next == end && std::isfinite(value) && value >= 0;
}

bool read_int(std::string_view word, int& value) {
  const char* end = word.data() + word.size();
  auto [next, error] = std::from_chars(word.data(), end, value);
  return error == std::errc() && next == end;
}

bool read_button(std::string_view word, int& bit) {
  if (word == "left")
    bit = 0;
  else if (word == "right")
    bit = 1;
  else if (word == "middle")
    bit = 2;
  else
    return false;
  return true;
}

struct EventName {
  std::string_view name;
  Kind kind;
  size_t args;
};

constexpr EventName kEventNames[] = {
    {"down", Kind::kDown, 1},   {"up", Kind::kUp, 1},       {"char", Kind::kChar, 1},
    {"mouse", Kind::kMouse, 2}, {"press", Kind::kPress, 1}, {"release", Kind::kRelease, 1},
    {"leave", Kind::kLeave, 0}, {"blur", Kind::kBlur, 0},   {"focus", Kind::kFocus, 0},
    {"close", Kind::kClose, 0}, {"hide", Kind::kHide, 0},   {"show", Kind::kShow, 0},
    {"end", Kind::kEnd, 0},
};

// Fills the event's arguments from the words after its name; returns what is wrong, or "".
std::string read_arguments(const std::vector<std::string_view>& words, ScriptEvent& event) {
  switch (event.kind) {
    case Kind::kDown:
    case Kind::kUp:
      if (!read_int(words[2], event.code) || event.code < 0 || event.code > 127) {
        return "scan code must be a whole number from 0 to 127, not '" + std::string(words[2]) +
               "'";
      }
      return "";
    case Kind::kChar:
      if (words[2].size() != 1) {
        return "'char' takes exactly one character, not '" + std::string(words[2]) + "'";
      }
      event.code = static_cast<unsigned char>(words[2][0]);
      return "";
    case Kind::kMouse:
      if (!read_int(words[2], event.x) || !read_int(words[3], event.y)) {
        return "mouse position must be two whole numbers";
      }
      return "";
    case Kind::kPress:
    case Kind::kRelease:
      if (!read_button(words[2], event.code)) {
        return "button must be left, right or middle, not '" + std::string(words[2]) + "'";
      }
      return "";
    default:
      return "";
  }
}

// A setting line: "frame-time S" or "quantum S". Returns what is wrong, or "".
std::string read_setting(const std::vector<std::string_view>& words, ScriptSettings& settings) {
  if (words.size() != 2) return "'" + std::string(words[0]) + "' takes one value in seconds";
  double value = 0;
  if (!read_seconds(words[1], value)) {
    return "'" + std::string(words[0]) + "' needs a number of seconds, not '" +
           std::string(words[1]) + "'";
  }
  if (words[0] == "frame-time") {
    settings.frame_time = value;
  } else {
    // A zero quantum would let a busy wait spin for ever without the clock reaching any event.
    if (value <= 0) return "'quantum' must be above 0";
    settings.quantum = value;
  }
  return "";
}

}  // namespace

bool parse_script(const std::string& text, Script& script, std::string& error) {
  Script parsed;
  bool seen_event = false;
  std::istringstream lines(text);
  std::string raw;
  for (int number = 1; std::getline(lines, raw); ++number) {
    std::string_view line = raw;
    line = line.substr(0, line.find('#'));
    const std::vector<std::string_view> words = split_words(line);
    if (words.empty()) continue;
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    };

    if (words[0] == "frame-time" || words[0] == "quantum") {
      if (seen_event) return fail("settings must come before the first event");
      const std::string why = read_setting(words, parsed.settings);
      if (!why.empty()) return fail(why);
      continue;
    }

    ScriptEvent event;
    if (!read_seconds(words[0], event.time)) {
      return fail("expected a time in seconds or a setting, not '" + std::string(words[0]) + "'");
    }
    if (words.size() < 2) return fail("missing event after the time");
    const EventName* name = nullptr;
    for (const EventName& candidate : kEventNames) {
      if (candidate.name == words[1]) name = &candidate;
    }
    if (name == nullptr) return fail("unknown event '" + std::string(words[1]) + "'");
    if (words.size() != 2 + name->args) {
      return fail("'" + std::string(name->name) + "' takes " + std::to_string(name->args) +
                  " argument" + (name->args == 1 ? "" : "s"));
    }
    event.kind = name->kind;
    const std::string why = read_arguments(words, event);
    if (!why.empty()) return fail(why);
    // Events are applied in the order written; a line earlier in time than the one above it
    // is almost always a typo, so it is refused rather than silently reordered.
    if (!parsed.events.empty() && event.time < parsed.events.back().time) {
      return fail("time goes backwards");
    }
    parsed.events.push_back(event);
    seen_event = true;
  }
  script = std::move(parsed);
  error.clear();
  return true;
}
