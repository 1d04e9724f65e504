// The real window on an X server: what the X server shows must be the visible page, pixel for
// pixel, and the keyboard and the close button must reach the game through X, as for a player.
// Runs on the DISPLAY given, or on an Xvfb of its own when there is none.
#ifndef _WIN32
#include <fcntl.h>
#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros (None, Bool) would break its templates.
#include <SDL_syswm.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/internal/pages.h"
#include "platform/sdl/sdl_platform.h"

namespace {

constexpr int kDisplayW = 1280;
constexpr int kDisplayH = 1024;

pid_t xvfb_pid = 0;

std::string run(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    pclose(pipe);
  }
  return out;
}

uint32_t pattern(int x, int y) {
  return static_cast<uint32_t>(((x * 7) & 255) << 16 | (y & 255) << 8 | ((x + 3 * y) & 255));
}

void draw_pattern() {
  uint32_t* pixels = work_pixels();
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) pixels[y * 320 + x] = pattern(x, y);
}

// Busy-polls the way the game does, calling nothing but the platform.
template <typename Done>
bool poll_until(Done done, double seconds = 5.0) {
  const double give_up = read_clock() + seconds;
  while (read_clock() < give_up)
    if (done()) return true;
  return false;
}

class RealWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* display = std::getenv("DISPLAY");
    if (display && *display) return;
    if (!std::filesystem::exists("/usr/bin/Xvfb")) return;
    // A display number no other server holds, so parallel test processes never share one.
    int number = 180 + getpid() % 600;
    while (std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock") ||
           std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)))
      ++number;
    const std::string name = ":" + std::to_string(number);
    xvfb_pid = fork();
    if (xvfb_pid == 0) {
      const std::string screen =
          std::to_string(kDisplayW) + "x" + std::to_string(kDisplayH) + "x24";
      execl("/usr/bin/Xvfb", "Xvfb", name.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
            "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    const std::string socket = "/tmp/.X11-unix/X" + name.substr(1);
    for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i) {
      // Xvfb writes to this test's stderr, so a server that ended has said why just above.
      int status = 0;
      if (waitpid(xvfb_pid, &status, WNOHANG) == xvfb_pid) {
        std::fprintf(stderr, "Xvfb %s %d before it opened %s (its own error output is above)\n",
                     WIFEXITED(status) ? "exited with status" : "was killed by signal",
                     WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status), name.c_str());
        xvfb_pid = 0;
        return;
      }
      usleep(50000);
    }
    setenv("DISPLAY", name.c_str(), 1);
  }
  static void TearDownTestSuite() {
    close_screen();
    if (xvfb_pid > 0) {
      kill(xvfb_pid, SIGTERM);
      waitpid(xvfb_pid, nullptr, 0);
      xvfb_pid = 0;
      unsetenv("DISPLAY");
    }
  }
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X server and no Xvfb installed";
    close_screen();
    setenv("SDL_VIDEODRIVER", "x11", 1);
  }
  void TearDown() override { close_screen(); }

  static unsigned long x_window() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_Window* window = SDL_GetWindowFromID(screen_view().window_id);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
  }

  // Captures what the X server shows, while the game sleeps: the sleep alone must keep the
  // picture up to date.
  static std::string capture_while_sleeping(const std::string& what, int w, int h) {
    std::string rgb;
    std::thread capture([&] {
      usleep(400000);
      rgb = run("import -window " + what + " -depth 8 rgb:-");
      // For a look at a failing capture: ZORBLAX_KEEP_CAPTURE=1 keeps it as a PNG in /tmp.
      if (std::getenv("ZORBLAX_KEEP_CAPTURE"))
        run("import -window " + what + " /tmp/sdl_capture_" + what + ".png");
    });
    sleep_ms(2500);
    capture.join();
    EXPECT_EQ(rgb.size(), static_cast<size_t>(w) * h * 3) << "capture of " << what;
    return rgb;
  }

  static uint32_t captured(const std::string& rgb, int w, int x, int y) {
    const size_t at = (static_cast<size_t>(y) * w + x) * 3;
    if (at + 2 >= rgb.size()) return 0xDEADBEEF;
    const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(rgb[i])); };
    return byte(at) << 16 | byte(at + 1) << 8 | byte(at + 2);
  }
};

TEST_F(RealWindow, ShowsTheVisiblePageUnderItsProgramName) {
  ASSERT_TRUE(open_screen(320, 240, 32, 2, 0)) << SDL_GetError();
  const unsigned long id = x_window();
  ASSERT_NE(id, 0u);
  const std::string win = std::to_string(id);

  EXPECT_EQ(run("xdotool getwindowname " + win), "tests_sdl\n");
  const std::string info = run("xwininfo -id " + win);
  EXPECT_NE(info.find("Width: 320\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Height: 240\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Absolute upper-left X:  " + std::to_string((kDisplayW - 320) / 2)),
            std::string::npos)
      << info;
  EXPECT_NE(info.find("Absolute upper-left Y:  " + std::to_string((kDisplayH - 240) / 2)),
            std::string::npos)
      << info;
  // Not resizable: the window asks the window manager for one fixed size.
  const std::string hints = run("xprop -id " + win + " WM_NORMAL_HINTS");
  EXPECT_NE(hints.find("program specified minimum size: 320 by 240"), std::string::npos) << hints;
  EXPECT_NE(hints.find("program specified maximum size: 320 by 240"), std::string::npos) << hints;

  // Page 1 is drawn and shown by a flip; page 0 is then drawn on while it is being shown.
  set_pages(1, 0);
  draw_pattern();
  work_pixels()[0] = 0x123456;
  set_pages(0, 1);
  std::string rgb = capture_while_sleeping(win, 320, 240);
  EXPECT_EQ(captured(rgb, 320, 0, 0), 0x123456u);
  EXPECT_EQ(captured(rgb, 320, 319, 239), pattern(319, 239));

  set_pages(0, 0);
  draw_pattern();
  rgb = capture_while_sleeping(win, 320, 240);
  int wrong = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) wrong += captured(rgb, 320, x, y) != pattern(x, y);
  EXPECT_EQ(wrong, 0);
}

// Desktop full screen is granted by a window manager, which a bare Xvfb lacks: a small one
// runs for the length of the test where it is installed.
class WindowManager {
 public:
  WindowManager() {
    if (!std::filesystem::exists("/usr/bin/matchbox-window-manager")) return;
    pid_ = fork();
    if (pid_ == 0) {
      // Its stderr stays this test's, so a window manager that fails says why.
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      execl("/usr/bin/matchbox-window-manager", "matchbox-window-manager", "-use_titlebar", "no",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    usleep(500 * 1000);
  }
  ~WindowManager() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  // "" while it runs (or where none is installed), else how it ended.
  std::string ended() {
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_) return "";
    pid_ = -1;
    return WIFEXITED(status)
               ? "; the window manager exited with status " + std::to_string(WEXITSTATUS(status)) +
                     " (its own error output is above)"
               : "; the window manager was killed by signal " + std::to_string(WTERMSIG(status));
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

 private:
  pid_t pid_ = -1;
};

TEST_F(RealWindow, FullScreenIsMagnifiedAndLetterboxed) {
  WindowManager manager;
  ASSERT_TRUE(open_screen(320, 240, 32, 2, 1)) << SDL_GetError();
  sleep_ms(300);
  const std::string info = run("xwininfo -id " + std::to_string(x_window()));
  if (info.find("Width: " + std::to_string(kDisplayW) + "\n") == std::string::npos)
    GTEST_SKIP() << "no window manager to make the window full screen" << manager.ended();
  draw_pattern();
  // 1280x1024 takes the picture four times: 1280x960 with bars of 32 rows above and below.
  const std::string rgb = capture_while_sleeping("root", kDisplayW, kDisplayH);
  const Letterbox box = screen_view().box;
  EXPECT_EQ(box.scale, 4);
  EXPECT_EQ(box.x, 0);
  EXPECT_EQ(box.y, 32);
  int wrong = 0;
  for (int y = 0; y < kDisplayH; ++y) {
    for (int x = 0; x < kDisplayW; ++x) {
      const int px = (x - 0) / 4;
      const int py = (y - 32) / 4;
      const bool bar = y < 32 || y >= 32 + 960;
      wrong += captured(rgb, kDisplayW, x, y) != (bar ? 0u : pattern(px, py));
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(RealWindow, KeyboardAndCloseButtonReachTheGame) {
  ASSERT_TRUE(open_screen(320, 240, 32, 2, 0)) << SDL_GetError();
  const std::string win = std::to_string(x_window());
  // Without a window manager SDL focuses its window itself; the pointer starts in the middle
  // of the display, which is the middle of the centred window.
  ASSERT_TRUE(poll_until([] { return read_mouse().x >= 0; }));
  const MouseState mouse = read_mouse();
  EXPECT_EQ(mouse.x, 160);
  EXPECT_EQ(mouse.y, 120);
  EXPECT_EQ(mouse.buttons, 0);

  run("xdotool keydown Left");
  EXPECT_TRUE(poll_until([] { return key_held(75) != 0; }));
  run("xdotool keydown KP_Left");
  run("xdotool keyup Left");
  sleep_ms(100);
  EXPECT_NE(key_held(75), 0);  // keypad 4 still holds it
  run("xdotool keyup KP_Left");
  EXPECT_TRUE(poll_until([] { return key_held(75) == 0; }));

  while (!read_key().empty()) {
  }
  run("xdotool type --delay 0 z");
  EXPECT_TRUE(poll_until([] { return read_key() == "z"; }));

  // What a window manager sends for the close button. The sender waits for the X server's
  // answer before it exits: a server that sees the connection hang up before it has read the
  // request drops it, which happens now and then on a busy machine.
  const std::string close_script =
      "from Xlib import display, X, protocol\n"
      "d = display.Display()\n"
      "w = d.create_resource_object('window', " +
      win +
      ")\n"
      "p = d.intern_atom('WM_PROTOCOLS')\n"
      "e = protocol.event.ClientMessage(window=w, client_type=p,\n"
      "    data=(32, [d.intern_atom('WM_DELETE_WINDOW'), X.CurrentTime, 0, 0, 0]))\n"
      "w.send_event(e)\n"
      "d.sync()\n";
  run("/usr/bin/python3 -c \"" + close_script + "\"");
  EXPECT_TRUE(poll_until([] { return read_key() == kCloseRequest; }));
  sleep_ms(100);
  EXPECT_EQ(read_key(), "");
  EXPECT_NE(screen_view().window_id, 0u);
  EXPECT_NE(run("xwininfo -id " + win).find("IsViewable"), std::string::npos);
}

}  // namespace

#else
// On Windows there is no X server: the same tests stand here by name, each saying why it does
// not run. The Windows window itself is seen by the Windows phase of the test run.
#include <gtest/gtest.h>

namespace {

constexpr const char* kNoX = "an X11 window under Xvfb, driven through X: Linux only";

TEST(RealWindow, ShowsTheVisiblePageUnderItsProgramName) {
  GTEST_SKIP() << kNoX;
}
TEST(RealWindow, FullScreenIsMagnifiedAndLetterboxed) {
  GTEST_SKIP() << kNoX;
}
TEST(RealWindow, KeyboardAndCloseButtonReachTheGame) {
  GTEST_SKIP() << kNoX;
}

}  // namespace
#endif
