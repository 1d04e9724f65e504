// The words an effect's layer and a music instrument share in their text forms: the waveform's
// name, a line of numbers within bounds, and the settings both describe a voice with (its
// envelope, vibrato, duty, volume and low pass), with the same bounds and the same reasons, so
// a setting means and allows the same in a sound source and in a track.
#pragma once

#include <cmath>
#include <initializer_list>
#include <sstream>
#include <string>

#include "platform/internal/synth.h"

// "sine", "square", "triangle", "saw" or "noise"; false for any other word.
bool read_wave(const std::string& word, Wave& wave);

// Reads exactly as many numbers as `into` holds, each within [low, high], and nothing after them.
template <class Number>
bool read_numbers(std::istringstream& rest, std::initializer_list<Number*> into, double low,
                  double high) {
  for (Number* value : into) {
    double number = 0;
    if (!(rest >> number) || !std::isfinite(number) || number < low || number > high) return false;
    *value = static_cast<Number>(number);
  }
  std::string extra;
  return !(rest >> extra);
}

// One line of a voice's shared settings, `word` its keyword and `rest` what follows it: false
// when the word is none of them; otherwise `why` is what is wrong with the line, or "".
template <class Voice>
bool read_voice_setting(const std::string& word, std::istringstream& rest, Voice& voice,
                        std::string& why) {
  why.clear();
  if (word == "envelope") {
    if (!read_numbers(rest, {&voice.attack, &voice.decay, &voice.sustain, &voice.release}, 0, 10) ||
        voice.sustain > 1)
      why = "envelope takes attack, decay, sustain (0 to 1) and release in seconds";
  } else if (word == "vibrato") {
    if (!read_numbers(rest, {&voice.vibrato_rate, &voice.vibrato_depth}, 0, 100) ||
        voice.vibrato_depth > 0.5)
      why = "vibrato takes a rate in Hz and a depth of 0 to 0.5";
  } else if (word == "duty") {
    if (!read_numbers(rest, {&voice.duty}, 0.01, 0.99)) why = "duty takes 0.01 to 0.99";
  } else if (word == "volume") {
    if (!read_numbers(rest, {&voice.volume}, 0, 1)) why = "volume takes a level of 0 to 1";
  } else if (word == "lowpass") {
    if (!read_numbers(rest, {&voice.lowpass}, 0, 24000)) why = "lowpass takes 0 to 24000 Hz";
  } else {
    return false;
  }
  return true;
}
