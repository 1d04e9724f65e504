// 'playtest': whole games of the content in the working directory played by models of a player,
// one game per seed, and a table per model of how the levels went. Every game runs in a process
// of its own, several at a time, so a table never depends on how many ran at once or in what
// order they finished.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bot/playtest.h"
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

struct Running {
  pid_t pid = -1;
  int pipe = -1;
  size_t index = 0;
  std::string output;
};

// The child's end: play the game, write it as one line, and leave without running anything of
// the parent's at exit.
[[noreturn]] void play_in_child(PlayerModel model, int seed, int pipe) {
  const std::string line = encode_playtest_game(play_test_game(model, seed)) + "\n";
  size_t written = 0;
  while (written < line.size()) {
    const ssize_t n = ::write(pipe, line.data() + written, line.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ::_exit(1);
    written += static_cast<size_t>(n);
  }
  ::_exit(0);
}

bool start_game(PlayerModel model, int seed, size_t index, Running& running) {
  int ends[2];
  if (::pipe(ends) != 0) return false;
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    return false;
  }
  if (pid == 0) {
    ::close(ends[0]);
    play_in_child(model, seed, ends[1]);
  }
  ::close(ends[1]);
  running = Running{pid, ends[0], index, {}};
  return true;
}

// Reads what a finished child wrote and reaps it; false when it failed.
bool finish_game(Running& running, PlaytestGame& game) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(running.pipe, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    running.output.append(buffer, static_cast<size_t>(n));
  }
  ::close(running.pipe);
  int status = 0;
  while (::waitpid(running.pid, &status, 0) < 0 && errno == EINTR) {
  }
  const bool exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return exited && decode_playtest_game(running.output, game);
}

// Plays seeds 1 to `seeds`, at most `jobs` at a time; games come back in seed order.
bool play_games(PlayerModel model, int seeds, int jobs, std::vector<PlaytestGame>& games) {
  games.assign(static_cast<size_t>(seeds), PlaytestGame{});
  std::vector<Running> running;
  bool ok = true;
  int next = 1;
  while (next <= seeds || !running.empty()) {
    while (ok && next <= seeds && static_cast<int>(running.size()) < jobs) {
      Running game;
      if (!start_game(model, next, static_cast<size_t>(next - 1), game)) {
        std::fprintf(stderr, "zorblax-tool: cannot start a game process\n");
        ok = false;
        break;
      }
      running.push_back(game);
      ++next;
    }
    if (running.empty()) break;
    // A child's pipe becomes readable when it writes its line or ends; its line is short
    // enough to sit in the pipe whole, so reading it once it is readable never waits long.
    std::vector<pollfd> fds;
    fds.reserve(running.size());
    for (const Running& game : running) fds.push_back(pollfd{game.pipe, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      std::fprintf(stderr, "zorblax-tool: cannot wait for the games\n");
      return false;
    }
    for (size_t i = fds.size(); i-- > 0;) {
      if (fds[i].revents == 0) continue;
      if (!finish_game(running[i], games[running[i].index])) {
        std::fprintf(stderr, "zorblax-tool: the game of seed %zu failed\n", running[i].index + 1);
        ok = false;
      }
      running.erase(running.begin() + static_cast<ptrdiff_t>(i));
    }
  }
  return ok;
}

}  // namespace

int run_playtest(const Args& args) {
  int seeds = kDefaultSeeds;
  int jobs = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kDefaultJobs));
  std::vector<PlayerModelName> models;
  for (size_t i = 0; i < args.size(); ++i) {
    const bool has_value = i + 1 < args.size();
    if (args[i] == "--seeds" && has_value) {
      if (!parse_count(args[++i], kMostSeeds, seeds)) return print_playtest_usage();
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

  for (size_t m = 0; m < models.size(); ++m) {
    std::vector<PlaytestGame> games;
    if (!play_games(models[m].model, seeds, jobs, games)) return 1;
    if (m > 0) std::fputs("\n", stdout);
    std::fputs(format_playtest_report(models[m].name, games).c_str(), stdout);
    std::fflush(stdout);
  }
  return 0;
}
