// 'playtest': whole games of the content in the working directory played by models of a player,
// one game per seed, and a table per model of how the levels went. Every game runs in a process
// of its own (this program again, with --one-game), several at a time, so a table never
// depends on how many ran at once or in what order they finished.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bot/playtest.h"
#include "process/process.h"
#include "shell/content_dir.h"
#include "zorblax_tool/commands.h"

namespace {

constexpr int kDefaultSeeds = 50;
constexpr int kMostSeeds = 100000;
// The machine is shared: a playtest takes a fair few cores, not all of them.
constexpr unsigned kDefaultJobs = 8;
constexpr int kMostJobs = 256;

int print_playtest_usage() {
  std::fputs(
      "usage: zorblax-tool playtest [--seeds N] [--style naive|steady|skilled] [--jobs N]\n"
      "  plays N games (50 unless told) per style, every style unless told, in the content\n"
      "  directory it is run in, and prints a table per style\n",
      stderr);
  return 2;
}

bool parse_count(const std::string& text, int most, int& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end && value >= 1 && value <= most;
}

// One game in a process of its own: this program again, asked for the one game, in the same
// working directory; it prints the game as one line.
bool play_game_process(const std::string& self, std::string_view style, int seed,
                       PlaytestGame& game) {
  const ProcessResult result = run_process(
      {self, "playtest", "--style", std::string(style), "--one-game", std::to_string(seed)});
  return result.status == 0 && decode_playtest_game(result.output, game);
}

// Plays seeds 1 to `seeds`, at most `jobs` at a time; games come back in seed order. Each
// worker thread takes the next seed and waits for its game's process.
bool play_games(const std::string& self, std::string_view style, int seeds, int jobs,
                std::vector<PlaytestGame>& games) {
  games.assign(static_cast<size_t>(seeds), PlaytestGame{});
  std::vector<char> failed(static_cast<size_t>(seeds), 0);
  std::atomic<int> next{1};
  const int workers_wanted = std::min(jobs, seeds);
  std::vector<std::thread> workers;
  workers.reserve(static_cast<size_t>(workers_wanted));
  for (int j = 0; j < workers_wanted; ++j) {
    workers.emplace_back([&] {
      for (int seed = next++; seed <= seeds; seed = next++) {
        const auto at = static_cast<size_t>(seed - 1);
        if (!play_game_process(self, style, seed, games[at])) failed[at] = 1;
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  bool ok = true;
  for (size_t i = 0; i < failed.size(); ++i) {
    if (failed[i] == 0) continue;
    std::fprintf(stderr, "zorblax-tool: the game of seed %zu failed\n", i + 1);
    ok = false;
  }
  return ok;
}

}  // namespace

int run_playtest(const Args& args) {
  int seeds = kDefaultSeeds;
  int one_game = 0;
  int jobs = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kDefaultJobs));
  std::vector<PlayerModelName> models;
  for (size_t i = 0; i < args.size(); ++i) {
    const bool has_value = i + 1 < args.size();
    if (args[i] == "--seeds" && has_value) {
      if (!parse_count(args[++i], kMostSeeds, seeds)) return print_playtest_usage();
    } else if (args[i] == "--one-game" && has_value) {
      // What each game's own process is asked: play that seed, print it as one line.
      if (!parse_count(args[++i], kMostSeeds, one_game)) return print_playtest_usage();
    } else if (args[i] == "--jobs" && has_value) {
      if (!parse_count(args[++i], kMostJobs, jobs)) return print_playtest_usage();
    } else if (args[i] == "--style" && has_value) {
      const std::string& name = args[++i];
      const auto model = std::find_if(std::begin(kPlayerModels), std::end(kPlayerModels),
                                      [&](const PlayerModelName& m) { return m.name == name; });
      if (model == std::end(kPlayerModels)) return print_playtest_usage();
      models.push_back(*model);
    } else {
      return print_playtest_usage();
    }
  }
  if (models.empty()) models.assign(std::begin(kPlayerModels), std::end(kPlayerModels));

  if (one_game > 0) {
    if (models.size() != 1) return print_playtest_usage();
    const std::string line = encode_playtest_game(play_test_game(models[0].model, one_game)) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  const std::string self = executable_path().string();
  if (self.empty()) {
    std::fputs("zorblax-tool: cannot find this program's own file to run the games\n", stderr);
    return 1;
  }
  for (size_t m = 0; m < models.size(); ++m) {
    std::vector<PlaytestGame> games;
    if (!play_games(self, models[m].name, seeds, jobs, games)) return 1;
    if (m > 0) std::fputs("\n", stdout);
    std::fputs(format_playtest_report(models[m].name, games).c_str(), stdout);
    std::fflush(stdout);
  }
  return 0;
}
