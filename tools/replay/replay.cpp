// The replay runner: the trace, the shots and the sound mix around one scripted run.
#include "replay/replay.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "assets/sounds.h"
#include "platform/internal/music.h"
#include "playfield/bullets.h"
#include "playfield/formation.h"
#include "playfield/objects.h"
#include "playfield/particles.h"
#include "playfield/ship.h"

// Runs a program under a script and records what it does. replay_program resets the platform and
// sets a flip hook, which calls on_flip, writes a trace line and takes the shots that are due;
// once the program stops, late shots, the trace file and the sound mix are finished from the state
// the platform still holds. The cursor passed to trace_sounds lives across flips, so each start is
// listed once. parse_shot splits at the first colon, so "1.5:C:/a.png" gives 1.5 and "C:/a.png";
// it refuses NaN and negative times and leaves `shot` untouched when it fails.
bool parse_shot(const std::string& text, ReplayShot& shot) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
  const std::string time = text.substr(0, colon);
  char* end = nullptr;
  const double value = std::strtod(time.c_str(), &end);
  if (end != time.c_str() + time.size() || !(value >= 0)) return false;
  shot.time = value;
  shot.path = text.substr(colon + 1);
  return true;
}

std::string trace_line(const GameState& state) {
  std::string line;
  char number[64];
  // An empty line means this is the first key, which opens the object instead of adding a comma.
  // Names are written unescaped, so they must be plain text.
  auto key = [&](const char* name) {
    line += line.empty() ? "{\"" : ",\"";
    line += name;
    line += "\":";
  };
  auto integer = [&](const char* name, long long value) {
    key(name);
    std::snprintf(number, sizeof number, "%lld", value);
    line += number;
  };
  // Writing null instead of leaving the key out gives every trace line the same keys in the same
  // order.
  auto nothing = [&](const char* name) {
    key(name);
    line += "null";
  };

  key("t");
  std::snprintf(number, sizeof number, "%.6f", script_time());
  line += number;
  integer("level", state.level);
  integer("page", state.page);
  if (state.ship) {
    integer("lives", state.ship->lives);
    integer("shield", state.ship->shield);
    integer("weapon", state.ship->weapon);
    integer("ship_x", state.ship->x);
    integer("ship_y", state.ship->y);
  } else {
    for (const char* name : {"lives", "shield", "weapon", "ship_x", "ship_y"}) nothing(name);
  }
  integer("aliens_alive", state.aliens_alive);
  if (state.formation) {
    integer("march_dir", state.formation->march_dir);
    integer("origin_x", state.formation->origin_x);
    integer("origin_y", state.formation->origin_y);
  } else {
    for (const char* name : {"march_dir", "origin_x", "origin_y"}) nothing(name);
  }
  if (state.bullets) {
    long long live = 0;
    // Slots are numbered from 1. The pool's count can include bullets whose damage is no longer
    // above 0, so the two figures may differ.
    for (int32_t i = 1; i <= state.bullets->count(); ++i) {
      if (state.bullets->slots[static_cast<size_t>(i)].damage > 0) ++live;
    }
    integer("bullets", state.bullets->count());
    integer("live_bullets", live);
  } else {
    nothing("bullets");
    nothing("live_bullets");
  }
  if (state.particles) {
    integer("particles", state.particles->count());
  } else {
    nothing("particles");
  }
  if (state.objects) {
    integer("objects", state.objects->count());
  } else {
    nothing("objects");
  }
  integer("fps", state.fps);
  integer("fullscreen", state.fullscreen);
  line += "}";
  return line;
}

// With `next` at 3 and five starts recorded, this lists the last two and leaves `next` at 5; a
// further call gives [] until another sound starts.
std::string trace_sounds(size_t& next) {
  const std::vector<ScriptSound>& starts = script_sound_starts();
  std::string list = "[";
  for (; next < starts.size(); ++next) {
    const int sound = starts[next].sound;
    if (list.size() > 1) list += ",";
    list += "\"";
    if (sound >= 0 && sound < kSoundEvents) {
      list += kSoundEventNames[sound];
    } else {
      list += "sound" + std::to_string(sound);
    }
    list += "\"";
  }
  return list + "]";
}

namespace {

// The track playing in this frame, or null. Track names are letters, digits, '_' and '-', so
// they need no escaping.
std::string trace_music() {
  const MusicTrack* track = script_music_track();
  return track == nullptr ? "null" : "\"" + track->name + "\"";
}

}  // namespace

ReplayResult replay_program(const Script& script, const ReplayOptions& options,
                            void (*program)(GameState&)) {
  ReplayResult result;
  std::FILE* trace = nullptr;
  // Opened before the platform is reset, so a path that cannot be written ends the replay with
  // status 2 and the program never runs. Binary mode keeps line ends as a single byte on Windows
  // too.
  if (!options.trace_path.empty()) {
    trace = std::fopen(options.trace_path.c_str(), "wb");
    if (trace == nullptr) {
      result.status = 2;
      result.problems.push_back("cannot write the trace file " + options.trace_path);
      return result;
    }
  }

  std::vector<bool> taken(options.shots.size(), false);
  auto take_shot = [&](size_t i) {
    // Marked before saving, so a shot that fails is reported once and not tried again at every
    // later flip.
    taken[i] = true;
    if (!save_page_png(options.shots[i].path)) {
      result.problems.push_back("cannot write the shot " + options.shots[i].path);
    }
  };
  // The GameState of a real run lives in static storage and starts all zero; a fresh one on the
  // heap gives every replay the same start without sharing state between runs.
  auto state = std::make_unique<GameState>();

  reset_script_platform(script);
  size_t sounds_traced = 0;
  set_flip_hook([&] {
    if (options.on_flip) options.on_flip(*state);
    if (trace != nullptr) {
      std::string line = trace_line(*state);
      // The two sound keys go in before the closing brace: a line ending in "fullscreen":0} comes
      // to end in "fullscreen":0,"sounds":[],"music":null}.
      line.insert(line.size() - 1,
                  ",\"sounds\":" + trace_sounds(sounds_traced) + ",\"music\":" + trace_music());
      std::fprintf(trace, "%s\n", line.c_str());
    }
    for (size_t i = 0; i < options.shots.size(); ++i) {
      if (!taken[i] && script_time() >= options.shots[i].time) take_shot(i);
    }
  });

  // A program that simply returns leaves status 0 and script_ended false. Any exception caught
  // here still lets the steps below run, so a failed run keeps its trace and sound mix.
  try {
    program(*state);
  } catch (const ProgramExit& exit) {
    result.status = exit.status;
  } catch (const ScriptEnd&) {
    result.script_ended = true;
  } catch (const std::exception& error) {
    result.status = 1;
    result.problems.push_back(std::string("the program failed: ") + error.what());
  }
  // The hook refers to locals of this function, so it must be gone before they are.
  set_flip_hook(nullptr);

  for (size_t i = 0; i < options.shots.size(); ++i) {
    if (taken[i]) continue;
    // For a shot due at 5 s with the last flip at 4.8 s, a run that stops at 5.2 s takes it here,
    // and one that stops at 4.9 s reports it as missed.
    if (script_time() >= options.shots[i].time) {
      take_shot(i);
    } else {
      result.problems.push_back("the run stopped before the shot " + options.shots[i].path);
    }
  }
  // Closing writes out what is still buffered, so a full disk may show only here. Like the other
  // output failures after the run, it adds a problem but leaves the program's status alone.
  if (trace != nullptr && std::fclose(trace) != 0) {
    result.problems.push_back("cannot write the trace file " + options.trace_path);
  }
  if (!options.audio_path.empty() && !save_sound_mix(options.audio_path)) {
    result.problems.push_back("cannot write the sound mix " + options.audio_path);
  }
  return result;
}
