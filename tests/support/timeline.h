// Scripted input for a run on the scripted platform: events in time order, written the way a
// test reads them, ending the run at a given virtual time at the latest. Key codes are the
// scan codes of platform/platform.h.
#pragma once

#include <algorithm>

#include "platform/script/script_platform.h"

// A key the game gives no meaning to (A), tapped to dismiss banners.
inline constexpr int kTapKey = 30;
// The script's code for the left mouse button in press and release events.
inline constexpr int kLeftButtonBit = 0;

class Timeline {
 public:
  Timeline& at(double time, ScriptEvent::Kind kind, int code = 0, int x = 0, int y = 0) {
    script_.events.push_back(ScriptEvent{time, kind, code, x, y});
    return *this;
  }
  Timeline& key(double down, double up, int code) {
    return at(down, ScriptEvent::Kind::kDown, code).at(up, ScriptEvent::Kind::kUp, code);
  }
  // A short tap of a key without meaning every quarter second, so every banner is dismissed.
  Timeline& taps(double from, double until) {
    for (double t = from; t < until; t += 0.25) key(t + 0.05, t + 0.1, kTapKey);
    return *this;
  }
  // The events so far and an end at `end`, in time order (events of one time as they came).
  Script finish(double end) {
    at(end, ScriptEvent::Kind::kEnd);
    Script script = script_;
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
    return script;
  }

 private:
  Script script_;
};
