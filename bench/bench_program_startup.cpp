// How long the real game takes from process start to its first menu frame. Run bare, it starts
// itself again and again as the game (same main path, same SDL platform) and reports the spread;
// the started copy stops itself at its first menu frame and says when that was.
//
// The launcher stamps CLOCK_MONOTONIC right before posix_spawn, so exec and dynamic loading are
// counted. The copy also stamps the clock in a priority-101 constructor, the earliest point its
// own code runs, which shows how much of the time is loading before any of our code.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/internal/pages.h"
#include "platform/internal/probe.h"
#include "platform/platform.h"
#include "shell/content_dir.h"
#include "shell/program.h"
#include "state/game_state.h"

// The linker's --wrap joins these names to SDL's, so they are as it spells them.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {
void __real_SDL_RenderPresent(SDL_Renderer* renderer);
int __real_SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count);
int __real_SDL_UpdateWindowSurface(SDL_Window* window);
}
// NOLINTEND(bugprone-reserved-identifier)

namespace {

constexpr int kDefaultRuns = 15;
constexpr int kChildTimeoutMs = 10000;

int64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t g_constructed_ns = 0;
int64_t g_handed_over_ns = 0;
int64_t g_screen_asked_ns = 0;
int64_t g_screen_opened_ns = 0;

__attribute__((constructor(101))) void stamp_construction() {
  g_constructed_ns = monotonic_ns();
}

bool visible_page_has_picture() {
  const uint32_t* pixels = page_pixels(visible_page());
  if (!pixels) return false;
  const size_t count = static_cast<size_t>(page_width()) * page_height();
  for (size_t i = 0; i < count; ++i) {
    if ((pixels[i] & 0xFFFFFFu) != 0) return true;
  }
  return false;
}

// The first flip that shows a page holding a picture is the first menu frame handed to the
// platform; the window shows it at its next present.
void on_pages_set(int /*work*/, int /*visible*/) {
  if (g_handed_over_ns == 0 && visible_page_has_picture()) g_handed_over_ns = monotonic_ns();
}

void on_screen_opening() {
  if (g_screen_asked_ns == 0) g_screen_asked_ns = monotonic_ns();
}

void on_screen_opened(bool /*opened*/) {
  if (g_screen_opened_ns == 0) g_screen_opened_ns = monotonic_ns();
}

// The started copy: the game's own main, watched by a platform probe and stopped by the SDL
// wraps below.
int run_as_game() {
  static PlatformProbe probe;
  probe.screen_opening = on_screen_opening;
  probe.screen_opened = on_screen_opened;
  probe.pages_set = on_pages_set;
  set_platform_probe(&probe);
  enter_content_directory();
  static GameState state;
  run_program(state);
}

struct Run {
  double to_constructor_ms = 0;
  double to_open_screen_ms = 0;
  double open_screen_ms = 0;
  double to_handover_ms = 0;
  double to_present_ms = 0;
};

// Starts one copy and reads its three stamps; false if it failed or took too long.
bool run_once(const char* self, Run& run) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  std::string self_arg = self;
  std::string child_arg = "--as-game";
  char* args[] = {self_arg.data(), child_arg.data(), nullptr};
  pid_t child = 0;
  const int64_t started = monotonic_ns();
  const int spawned = posix_spawn(&child, self, &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[1]);
  if (spawned != 0) {
    close(pipe_ends[0]);
    return false;
  }
  std::string text;
  char buffer[256];
  const int64_t deadline = started + static_cast<int64_t>(kChildTimeoutMs) * 1000000;
  bool timed_out = false;
  for (;;) {
    const int64_t left_ms = (deadline - monotonic_ns()) / 1000000;
    if (left_ms <= 0) {
      timed_out = true;
      break;
    }
    pollfd poll_fd{pipe_ends[0], POLLIN, 0};
    const int ready = poll(&poll_fd, 1, static_cast<int>(left_ms));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      timed_out = ready == 0;
      break;
    }
    const ssize_t got = read(pipe_ends[0], buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  close(pipe_ends[0]);
  if (timed_out) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  long long constructed = 0;
  long long asked = 0;
  long long opened = 0;
  long long handed_over = 0;
  long long presented = 0;
  if (timed_out || std::sscanf(text.c_str(), "%lld %lld %lld %lld %lld", &constructed, &asked,
                               &opened, &handed_over, &presented) != 5)
    return false;
  run.to_constructor_ms = static_cast<double>(constructed - started) / 1e6;
  run.to_open_screen_ms = static_cast<double>(asked - started) / 1e6;
  run.open_screen_ms = static_cast<double>(opened - asked) / 1e6;
  run.to_handover_ms = static_cast<double>(handed_over - started) / 1e6;
  run.to_present_ms = static_cast<double>(presented - started) / 1e6;
  return true;
}

void print_spread(const char* name, std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  std::printf("%-34s median %7.2f ms  min %7.2f ms  max %7.2f ms\n", name, median, values.front(),
              values.back());
}

int launch(const char* self, int runs) {
  std::vector<double> to_constructor;
  std::vector<double> to_open_screen;
  std::vector<double> open_screen;
  std::vector<double> to_handover;
  std::vector<double> to_present;
  int failed = 0;
  for (int i = 0; i < runs; ++i) {
    // A player starts the game once, not the instant the last copy closed: the X server is
    // still tidying up after a copy that has just quit, which doubles the next video start.
    if (i > 0) usleep(300 * 1000);
    Run run;
    if (!run_once(self, run)) {
      ++failed;
      continue;
    }
    to_constructor.push_back(run.to_constructor_ms);
    to_open_screen.push_back(run.to_open_screen_ms);
    open_screen.push_back(run.open_screen_ms);
    to_handover.push_back(run.to_handover_ms);
    to_present.push_back(run.to_present_ms);
  }
  std::printf("start-up, %d runs (%d failed), times from just before posix_spawn:\n",
              static_cast<int>(to_present.size()), failed);
  if (to_present.empty()) return 1;
  print_spread("to our first constructor", to_constructor);
  print_spread("to the first open_screen", to_open_screen);
  print_spread("open_screen itself (SDL, window)", open_screen);
  print_spread("to first menu frame handed over", to_handover);
  print_spread("to first menu frame presented", to_present);
  std::vector<double> sorted = to_present;
  std::sort(sorted.begin(), sorted.end());
  std::printf("startup_median_ms %.2f\n", sorted[sorted.size() / 2]);
  return failed == 0 ? 0 : 1;
}

}  // namespace

// The linker's --wrap joins these names to SDL's, so they are as it spells them.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {

// The window shows a frame through one of these, whether it renders or writes its framebuffer.
void report_presented() {
  if (g_handed_over_ns == 0) return;
  std::printf("%lld %lld %lld %lld %lld\n", static_cast<long long>(g_constructed_ns),
              static_cast<long long>(g_screen_asked_ns), static_cast<long long>(g_screen_opened_ns),
              static_cast<long long>(g_handed_over_ns), static_cast<long long>(monotonic_ns()));
  std::fflush(stdout);
  _exit(0);
}

void __wrap_SDL_RenderPresent(SDL_Renderer* renderer) {
  __real_SDL_RenderPresent(renderer);
  report_presented();
}

int __wrap_SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  const int result = __real_SDL_UpdateWindowSurfaceRects(window, rects, count);
  report_presented();
  return result;
}

int __wrap_SDL_UpdateWindowSurface(SDL_Window* window) {
  const int result = __real_SDL_UpdateWindowSurface(window);
  report_presented();
  return result;
}

}  // extern "C"
// NOLINTEND(bugprone-reserved-identifier)

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--as-game") == 0) return run_as_game();
  int runs = kDefaultRuns;
  if (argc > 1) runs = std::max(1, std::atoi(argv[1]));
  return launch("/proc/self/exe", runs);
}
