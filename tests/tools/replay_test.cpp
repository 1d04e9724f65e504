// The replay is how scenario checks see the game: its trace must carry exactly the agreed keys,
// null for pools that do not exist, and the run must end with the program's own status.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/internal/pages.h"
#include "platform/platform.h"
#include "platform/script/script_platform.h"
#include "playfield/bullets.h"
#include "playfield/formation.h"
#include "playfield/objects.h"
#include "playfield/particles.h"
#include "playfield/ship.h"
#include "replay/replay.h"
#include "shell/program.h"
#include "state/game_state.h"
#include "support/png_reader.h"
#include "support/run_command.h"
#include "support/scratch_dir.h"

namespace {

const std::vector<std::string> kTraceKeys = {
    "t",         "level",        "page",      "lives",      "shield",   "weapon",  "ship_x",
    "ship_y",    "aliens_alive", "march_dir", "origin_x",   "origin_y", "bullets", "live_bullets",
    "particles", "objects",      "fps",       "fullscreen", "sounds",   "music"};

// One trace line: its keys in the order written, and each value (nullopt for null); a list of
// names is kept apart.
struct TraceRow {
  std::vector<std::string> keys;
  std::map<std::string, std::optional<double>> values;
  std::map<std::string, std::vector<std::string>> lists;
  std::map<std::string, std::string> names;  // a quoted name, such as the music's track
  std::optional<double> operator[](const std::string& key) const { return values.at(key); }
};

// ["a","b"] into its names.
std::vector<std::string> parse_name_list(const std::string& value) {
  std::vector<std::string> names;
  EXPECT_TRUE(value.size() >= 2 && value.front() == '[' && value.back() == ']') << value;
  for (size_t at = 1; at + 1 < value.size();) {
    const size_t close = value.find('"', at + 1);
    EXPECT_EQ(value[at], '"') << value;
    if (value[at] != '"' || close == std::string::npos) break;
    names.push_back(value.substr(at + 1, close - at - 1));
    at = close + 2;  // past the quote and the comma
  }
  return names;
}

// The trace holds flat objects of numbers, nulls, names and lists of names, which is all this
// reader takes.
TraceRow parse_trace_line(const std::string& line) {
  TraceRow row;
  EXPECT_TRUE(line.size() >= 2 && line.front() == '{' && line.back() == '}') << line;
  size_t at = 1;
  while (at < line.size() - 1) {
    const size_t key_end = line.find("\":", at + 1);
    EXPECT_EQ(line[at], '"') << line;
    if (key_end == std::string::npos || line[at] != '"') break;
    const std::string key = line.substr(at + 1, key_end - at - 1);
    if (line[key_end + 2] == '[') {
      const size_t close = line.find(']', key_end);
      EXPECT_NE(close, std::string::npos) << line;
      if (close == std::string::npos) break;
      row.keys.push_back(key);
      row.lists[key] = parse_name_list(line.substr(key_end + 2, close - key_end - 1));
      at = close + 2;
      continue;
    }
    size_t value_end = line.find(',', key_end);
    if (value_end == std::string::npos) value_end = line.size() - 1;
    const std::string value = line.substr(key_end + 2, value_end - key_end - 2);
    row.keys.push_back(key);
    if (value == "null") {
      row.values[key] = std::nullopt;
    } else if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      row.names[key] = value.substr(1, value.size() - 2);
    } else {
      char* end = nullptr;
      row.values[key] = std::strtod(value.c_str(), &end);
      EXPECT_EQ(*end, '\0') << "not a number: " << value;
    }
    at = value_end + 1;
  }
  return row;
}

std::vector<TraceRow> read_trace(const std::string& path) {
  std::vector<TraceRow> rows;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) {
    rows.push_back(parse_trace_line(line));
    EXPECT_EQ(rows.back().keys, kTraceKeys) << line;
  }
  return rows;
}

Script parse(const std::string& text) {
  Script script;
  std::string error;
  EXPECT_TRUE(parse_script(text, script, error)) << error;
  return script;
}

// A stand-in program: one flip with no pools, one with every traced pool filled in, then flips
// until Escape, and an exit with a status of its own.
void little_program(GameState& state) {
  open_screen(320, 240, 32, 2, 0);
  state.level = 0;
  set_pages(1, 0);

  state.level = 2;
  state.page = 1;
  state.aliens_alive = 42;
  state.fps = 77;
  state.fullscreen = 1;
  state.ship = std::make_unique<Ship>();
  state.ship->lives = 4;
  state.ship->shield = -1;
  state.ship->weapon = 3;
  state.ship->x = 1525;
  state.ship->y = 2280;
  state.formation = std::make_unique<Formation>();
  state.formation->march_dir = -1;
  state.formation->origin_x = -35;
  state.formation->origin_y = 410;
  state.bullets = std::make_unique<BulletPool>();
  state.bullets->slots.resize(4);  // three slots, two of them live
  state.bullets->slots[1].damage = 2;
  state.bullets->slots[2].damage = 0;
  state.bullets->slots[3].damage = 1;
  state.particles = std::make_unique<ParticlePool>();
  state.particles->slots.resize(6);
  state.objects = std::make_unique<ObjectPool>();
  state.objects->slots.resize(3);
  fill_box(0, 0, 319, 239, 0xC01020);  // on work page 1, about to be shown
  set_pages(0, 1);

  while (key_held(1) == 0) set_pages(0, 1);
  exit_program(7);
}

TEST(ReplayInProcess, TraceKeysValuesNullsShotAndExitStatus) {
  const ScratchDir scratch("replay");
  const std::string trace = scratch.file("little.jsonl");
  const std::string shot = scratch.file("little.png");
  ReplayOptions options;
  options.trace_path = trace;
  options.shots.push_back({0.015, shot});
  const ReplayResult result =
      replay_program(parse("frame-time 0.01\n0.1 down 1\n"), options, little_program);
  EXPECT_EQ(result.status, 7);
  EXPECT_FALSE(result.script_ended);
  EXPECT_TRUE(result.problems.empty());

  const std::vector<TraceRow> rows = read_trace(trace);
  ASSERT_GE(rows.size(), 10u);
  const TraceRow& empty = rows[0];
  EXPECT_NEAR(*empty["t"], 0.010001, 1e-9);
  EXPECT_EQ(*empty["level"], 0);
  for (const char* key : {"lives", "shield", "weapon", "ship_x", "ship_y", "march_dir", "origin_x",
                          "origin_y", "bullets", "live_bullets", "particles", "objects"}) {
    EXPECT_FALSE(empty[key].has_value()) << key;
  }
  EXPECT_EQ(*empty["aliens_alive"], 0);
  EXPECT_EQ(*empty["fps"], 0);

  const std::map<std::string, double> full = {
      {"level", 2},        {"page", 1},       {"lives", 4},      {"shield", -1},
      {"weapon", 3},       {"ship_x", 1525},  {"ship_y", 2280},  {"aliens_alive", 42},
      {"march_dir", -1},   {"origin_x", -35}, {"origin_y", 410}, {"bullets", 3},
      {"live_bullets", 2}, {"particles", 5},  {"objects", 2},    {"fps", 77},
      {"fullscreen", 1}};
  for (const auto& [key, value] : full) {
    ASSERT_TRUE(rows[1][key].has_value()) << key;
    EXPECT_EQ(*rows[1][key], value) << key;
  }
  // Flips continue until Escape at 0.1 s; the last traced flip is the one that saw it coming.
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_GT(*rows[i]["t"], *rows[i - 1]["t"]);
  EXPECT_LT(*rows.back()["t"], 0.11);

  // The shot is the first flip at or after 0.015 s: the red page just made visible.
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(read_png(shot, width, height, rgb));
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
  EXPECT_EQ(rgb[0], 0xC0);
  EXPECT_EQ(rgb[1], 0x10);
  EXPECT_EQ(rgb[2], 0x20);
}

// A banner that waits for a key shows one picture for as long as the wait lasts and flips no
// page; a shot due during the wait is taken of that picture when the script ends the run.
void waiting_program(GameState&) {
  open_screen(320, 240, 32, 2, 0);
  set_pages(0, 0);
  fill_box(10, 10, 20, 20, 0xFFFFFF);
  for (;;) key_held(57);
}

TEST(ReplayInProcess, ScriptEndStopsTheRunAndShotsDueDuringAWaitAreKept) {
  const ScratchDir scratch("replay");
  const std::string early = scratch.file("wait-early.png");
  const std::string late = scratch.file("wait-late.png");
  ReplayOptions options;
  options.shots = {{0.5, early}, {9, late}};
  const ReplayResult result = replay_program(parse("1 end\n"), options, waiting_program);
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.script_ended);
  // The shot after the end was never taken, and the run says so.
  ASSERT_EQ(result.problems.size(), 1u);
  EXPECT_NE(result.problems[0].find(late), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(late));

  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(read_png(early, width, height, rgb));
  const size_t inside = (size_t{15} * 320 + 15) * 3;
  EXPECT_EQ(rgb[inside], 0xFF);
  EXPECT_EQ(rgb[0], 0);
}

TEST(ReplayInProcess, ShotOptionsAndAnUnwritableTrace) {
  ReplayShot shot;
  EXPECT_TRUE(parse_shot("2.5:banner.png", shot));
  EXPECT_DOUBLE_EQ(shot.time, 2.5);
  EXPECT_EQ(shot.path, "banner.png");
  EXPECT_TRUE(parse_shot("1:c:/x.png", shot));  // the time ends at the first colon
  EXPECT_EQ(shot.path, "c:/x.png");
  for (const char* bad : {"banner.png", ":a.png", "1:", "x:a.png", "-1:a.png", "1s:a.png"}) {
    EXPECT_FALSE(parse_shot(bad, shot)) << bad;
  }

  ReplayOptions options;
  options.trace_path = "/nonexistent-dir/trace.jsonl";
  const ReplayResult result = replay_program(parse("1 end\n"), options, waiting_program);
  EXPECT_NE(result.status, 0);
  EXPECT_FALSE(result.problems.empty());
}

// ---- The real tool running the real game ------------------------------------------------------

struct ToolRun {
  int status = -1;
  std::string trace;
};

ToolRun run_tool(const ScratchDir& scratch, const std::string& script_name,
                 const std::vector<std::string>& extra = {}) {
  ToolRun run;
  run.trace = scratch.file(script_name + ".jsonl");
  std::filesystem::remove(run.trace);  // a second run of the script writes it anew
  const std::string tool = std::string(ZORBLAX_BINARY_DIR) + "/zorblax-tool";
  const std::string script =
      std::string(ZORBLAX_SOURCE_DIR) + "/tests/tools/scripts/" + script_name;
  EXPECT_TRUE(std::filesystem::exists(tool + ZORBLAX_EXE_SUFFIX))
      << "the tool is not built: " << tool;
  std::vector<std::string> command = {tool, "replay", script, "--trace", run.trace};
  command.insert(command.end(), extra.begin(), extra.end());
  run.status = run_command(command).status;
  return run;
}

TEST(ReplayTool, TitleMenuSwitchesFullscreenAndQuits) {
  const ScratchDir scratch("replay");
  const ToolRun run = run_tool(scratch, "title_quit.script");
  EXPECT_EQ(run.status, 0);
  const std::vector<TraceRow> rows = read_trace(run.trace);
  ASSERT_FALSE(rows.empty());
  for (size_t i = 0; i < rows.size(); ++i) {
    const TraceRow& row = rows[i];
    EXPECT_EQ(*row["level"], 0);
    EXPECT_FALSE(row["ship_x"].has_value());
    EXPECT_FALSE(row["bullets"].has_value());
    EXPECT_FALSE(row["march_dir"].has_value());
    EXPECT_EQ(row.names.count("music") == 1 ? row.names.at("music") : "null", "title") << i;
    // The page field names the page before this flip turns it over.
    EXPECT_EQ(*row["page"], static_cast<double>(i % 2)) << i;
    // The switch is clicked at 0.1 s and acts in the frame that reads the mouse next: from
    // the flip after that one on, the trace carries the new choice.
    if (*row["t"] < 0.1) {
      EXPECT_EQ(*row["fullscreen"], 0) << *row["t"];
    }
    if (*row["t"] > 0.105) {
      EXPECT_EQ(*row["fullscreen"], 1) << *row["t"];
    }
  }
  // Quit at 0.3 s ends the program within a frame, long before the script's end at 5 s.
  EXPECT_GE(*rows.back()["t"], 0.3);
  EXPECT_LT(*rows.back()["t"], 0.31);
}

TEST(ReplayTool, StartsAGameAndMovesTheShip) {
  const ScratchDir scratch("replay");
  const std::string shot = scratch.file("start_game.png");
  const ToolRun run = run_tool(scratch, "start_game.script", {"--shot", "2.5:" + shot});
  EXPECT_EQ(run.status, 0);  // stopped by the script's end
  const std::vector<TraceRow> rows = read_trace(run.trace);
  ASSERT_FALSE(rows.empty());

  // Title and intro until Escape at 0.5 s, then the banner's set_pages(0, 0) of level 1 before
  // any pool exists, and play frames from Space at 0.8 s on.
  const TraceRow* banner = nullptr;
  const TraceRow* first_play = nullptr;
  for (const TraceRow& row : rows) {
    if (*row["level"] == 1 && banner == nullptr) banner = &row;
    if (row["ship_x"].has_value() && first_play == nullptr) first_play = &row;
  }
  ASSERT_NE(banner, nullptr);
  EXPECT_GE(*(*banner)["t"], 0.6);
  EXPECT_FALSE((*banner)["ship_x"].has_value());
  EXPECT_EQ(*(*banner)["page"], 0);
  ASSERT_NE(first_play, nullptr);
  EXPECT_GE(*(*first_play)["t"], 0.85);
  EXPECT_EQ(*(*first_play)["lives"], 5);
  EXPECT_EQ(*(*first_play)["shield"], 3);
  EXPECT_EQ(*(*first_play)["weapon"], 1);
  EXPECT_EQ(*(*first_play)["ship_x"], 1520);
  EXPECT_GE(*(*first_play)["objects"], 3);  // the three barriers
  EXPECT_TRUE((*first_play)["march_dir"].has_value());

  double before_right = 0;
  double after_right = 0;
  for (const TraceRow& row : rows) {
    if (!row["ship_x"].has_value()) continue;
    if (*row["t"] < 1.0) before_right = *row["ship_x"];
    if (*row["t"] > 1.6 && *row["t"] < 1.7) after_right = *row["ship_x"];
    EXPECT_LE(*row["live_bullets"], *row["bullets"]);
  }
  EXPECT_EQ(before_right, 1520);
  EXPECT_GT(after_right, before_right);

  // A frame-rate sample has been taken one second into play: at 2 ms a frame and a little
  // for the calls in between, just under 500.
  const TraceRow& last = rows.back();
  EXPECT_GT(*last["fps"], 300);
  EXPECT_LE(*last["fps"], 500);
  // The end at 3 s stops the run within one frame.
  EXPECT_GE(*last["t"], 3.0);
  EXPECT_LT(*last["t"], 3.01);

  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  EXPECT_TRUE(read_png(shot, width, height, rgb));
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
}

// A window hidden in the middle of play and shown five seconds later: the game is suspended
// in between and its clock leaves the span out, so the run is the same run, frame for frame,
// only later by the span on the script's own clock.
TEST(ReplayInProcess, AHiddenSpanChangesNothingTheGameSees) {
  const Script plain = parse(
      "0.05 mouse 160 84\n0.10 press left\n0.15 release left\n0.50 down 1\n0.60 up 1\n"
      "0.80 down 57\n0.85 up 57\n1.00 down 57\n3.00 down 75\n3.60 up 75\n6.00 down 77\n"
      "7.20 up 77\n8.0 end\n");
  constexpr double kHideAt = 4.0;
  constexpr double kSpan = 5.0;
  Script hidden = plain;
  hidden.events.clear();
  for (ScriptEvent event : plain.events) {
    if (event.time >= kHideAt && (hidden.events.empty() || hidden.events.back().time < kHideAt)) {
      hidden.events.push_back({kHideAt, ScriptEvent::Kind::kHide});
      hidden.events.push_back({kHideAt + kSpan, ScriptEvent::Kind::kShow});
    }
    if (event.time >= kHideAt) event.time += kSpan;
    hidden.events.push_back(event);
  }

  const ScratchDir scratch("replay");
  ReplayOptions options;
  options.trace_path = scratch.file("plain.jsonl");
  replay_program(plain, options, run_program);
  const std::vector<TraceRow> plain_rows = read_trace(options.trace_path);
  options.trace_path = scratch.file("hidden.jsonl");
  replay_program(hidden, options, run_program);
  const std::vector<TraceRow> hidden_rows = read_trace(options.trace_path);

  ASSERT_GT(plain_rows.size(), 1000u);
  ASSERT_EQ(hidden_rows.size(), plain_rows.size());
  size_t after_the_span = 0;
  bool warble_back = false;
  for (size_t i = 0; i < plain_rows.size(); ++i) {
    const TraceRow& a = plain_rows[i];
    const TraceRow& b = hidden_rows[i];
    const double shift = *a["t"] >= kHideAt ? kSpan : 0;
    if (shift > 0) ++after_the_span;
    ASSERT_NEAR(*b["t"], *a["t"] + shift, 1e-6) << i;
    for (const std::string& key : kTraceKeys) {
      if (key == "t" || key == "sounds") continue;
      // The music stands still through the span, so each frame plays the same track.
      if (key == "music") {
        ASSERT_EQ(a.names, b.names) << " at frame " << i;
        continue;
      }
      ASSERT_EQ(a[key], b[key]) << key << " at frame " << i;
    }
    // Sound is no rule of the game. The saucer crosses at the hide, and its held warble, no
    // longer renewed, fades out in the span; the game's next hold, a frame back, starts it anew.
    std::vector<std::string> sounds = b.lists.at("sounds");
    const auto warble = std::find(sounds.begin(), sounds.end(), "saucer");
    if (shift > 0 && after_the_span <= 3 && !warble_back && warble != sounds.end() &&
        sounds.size() > a.lists.at("sounds").size()) {
      sounds.erase(warble);
      warble_back = true;
    }
    ASSERT_EQ(a.lists.at("sounds"), sounds) << i;
  }
  EXPECT_TRUE(warble_back);
  EXPECT_GT(after_the_span, 500u);
  EXPECT_TRUE(plain_rows.back()["ship_x"].has_value());  // still in play at the end
}

std::string read_text(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The random seed comes from the virtual clock, so the whole game, aliens' fire included, plays
// out alike every time the same script is replayed.
TEST(ReplayTool, SameScriptSameTrace) {
  const ScratchDir scratch("replay");
  const ToolRun first = run_tool(scratch, "start_game.script");
  const std::string first_trace = read_text(first.trace);
  const ToolRun second = run_tool(scratch, "start_game.script");
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(second.status, 0);
  EXPECT_FALSE(first_trace.empty());
  EXPECT_TRUE(first_trace == read_text(second.trace));
}

TEST(ReplayTool, RefusesAMalformedScriptWithItsLine) {
  const ScratchDir scratch("replay");
  const std::string script = scratch.file("bad.script");
  std::ofstream(script) << "0.1 down 1\n0.2 jump\n";
  const std::string tool = std::string(ZORBLAX_BINARY_DIR) + "/zorblax-tool";
  const std::string errors = scratch.file("bad.err");
  EXPECT_EQ(run_command({tool, "replay", script}, streams_to("", errors)).status, 2);
  const std::string message = read_text(errors);
  EXPECT_NE(message.find("line 2"), std::string::npos) << message;
  EXPECT_NE(message.find("jump"), std::string::npos) << message;
}

}  // namespace
