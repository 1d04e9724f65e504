// The game names keys by the scan codes a PC keyboard sends (set 1), whatever keyboard the
// machine really has. The page names a key by its position (KeyboardEvent.code); this table
// turns those names into the codes, the same codes the desktop window gives.
#include <iterator>
#include <utility>

#include "platform/web/web_platform.h"

namespace {

// Keys a PC reaches through the E0 prefix (arrows, the Insert block, right Ctrl and Alt, keypad
// Enter and /) drop the prefix and so share the code of the key they were added beside, which
// is what the game's keypad steering relies on.
constexpr std::pair<std::string_view, int> kSet1Codes[] = {
    {"Escape", 1},
    {"Digit1", 2},
    {"Digit2", 3},
    {"Digit3", 4},
    {"Digit4", 5},
    {"Digit5", 6},
    {"Digit6", 7},
    {"Digit7", 8},
    {"Digit8", 9},
    {"Digit9", 10},
    {"Digit0", 11},
    {"Minus", 12},
    {"Equal", 13},
    {"Backspace", 14},
    {"Tab", 15},
    {"KeyQ", 16},
    {"KeyW", 17},
    {"KeyE", 18},
    {"KeyR", 19},
    {"KeyT", 20},
    {"KeyY", 21},
    {"KeyU", 22},
    {"KeyI", 23},
    {"KeyO", 24},
    {"KeyP", 25},
    {"BracketLeft", 26},
    {"BracketRight", 27},
    {"Enter", 28},
    {"ControlLeft", 29},
    {"KeyA", 30},
    {"KeyS", 31},
    {"KeyD", 32},
    {"KeyF", 33},
    {"KeyG", 34},
    {"KeyH", 35},
    {"KeyJ", 36},
    {"KeyK", 37},
    {"KeyL", 38},
    {"Semicolon", 39},
    {"Quote", 40},
    {"Backquote", 41},
    {"ShiftLeft", 42},
    {"Backslash", 43},  // also the ISO key left of Enter, which sits where \ is
    {"KeyZ", 44},
    {"KeyX", 45},
    {"KeyC", 46},
    {"KeyV", 47},
    {"KeyB", 48},
    {"KeyN", 49},
    {"KeyM", 50},
    {"Comma", 51},
    {"Period", 52},
    {"Slash", 53},
    {"ShiftRight", 54},
    {"NumpadMultiply", 55},
    {"PrintScreen", 55},
    {"AltLeft", 56},
    {"Space", 57},
    {"CapsLock", 58},
    {"F1", 59},
    {"F2", 60},
    {"F3", 61},
    {"F4", 62},
    {"F5", 63},
    {"F6", 64},
    {"F7", 65},
    {"F8", 66},
    {"F9", 67},
    {"F10", 68},
    {"NumLock", 69},
    {"ScrollLock", 70},
    {"Numpad7", 71},
    {"Numpad8", 72},
    {"Numpad9", 73},
    {"NumpadSubtract", 74},
    {"Numpad4", 75},
    {"Numpad5", 76},
    {"Numpad6", 77},
    {"NumpadAdd", 78},
    {"Numpad1", 79},
    {"Numpad2", 80},
    {"Numpad3", 81},
    {"Numpad0", 82},
    {"NumpadDecimal", 83},
    {"IntlBackslash", 86},  // the ISO key between left Shift and Z
    {"F11", 87},
    {"F12", 88},
    {"NumpadEqual", 89},
    {"KanaMode", 112},  // katakana / hiragana
    {"IntlRo", 115},
    {"Convert", 121},     // henkan
    {"NonConvert", 123},  // muhenkan
    {"IntlYen", 125},
    // The E0 keys: their codes are those of the keys they share with.
    {"NumpadEnter", 28},
    {"ControlRight", 29},
    {"NumpadDivide", 53},
    {"AltRight", 56},
    {"Home", 71},
    {"ArrowUp", 72},
    {"PageUp", 73},
    {"ArrowLeft", 75},
    {"ArrowRight", 77},
    {"End", 79},
    {"ArrowDown", 80},
    {"PageDown", 81},
    {"Insert", 82},
    {"Delete", 83},
    {"MetaLeft", 91},
    {"MetaRight", 92},
    {"OSLeft", 91},  // older browsers' names of the two Meta keys
    {"OSRight", 92},
    {"ContextMenu", 93},
};

}  // namespace

int web_set1_code(std::string_view code) {
  for (const auto& [name, set1] : kSet1Codes) {
    if (name == code) return set1;
  }
  return 0;
}

int web_key_position(std::string_view code) {
  for (size_t i = 0; i < std::size(kSet1Codes); ++i) {
    if (kSet1Codes[i].first == code) return static_cast<int>(i);
  }
  return -1;
}
