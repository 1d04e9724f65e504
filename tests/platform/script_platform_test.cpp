// The scripted platform must keep the same promises as the real window, and its clock must be
// exact, or every scenario test built on it tests the wrong thing.
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/internal/pages.h"
#include "platform/internal/probe.h"
#include "platform/platform.h"
#include "platform/script/script_platform.h"
#include "support/png_reader.h"
#include "support/scratch_dir.h"

namespace {

Script parse(const std::string& text) {
  Script script;
  std::string error;
  EXPECT_TRUE(parse_script(text, script, error)) << error;
  return script;
}

void start(const std::string& text) {
  reset_script_platform(parse(text));
}

TEST(ScriptClock, QuantumPerCallFrameTimePerFlipAndSleepByItsLength) {
  start("frame-time 0.01\nquantum 0.001\n");
  EXPECT_DOUBLE_EQ(script_time(), 0);
  EXPECT_DOUBLE_EQ(read_clock(), 3000.25 + 0.001);
  key_held(57);
  read_key();
  read_mouse();
  EXPECT_NEAR(script_time(), 0.004, 1e-12);
  open_screen(320, 240, 32, 2, 0);
  EXPECT_NEAR(script_time(), 0.005, 1e-12);
  set_pages(1, 0);
  EXPECT_NEAR(script_time(), 0.015, 1e-12);
  sleep_ms(250);
  EXPECT_NEAR(script_time(), 0.266, 1e-12);
  sleep_ms(-5);  // a negative sleep takes no time beyond the call itself
  EXPECT_NEAR(script_time(), 0.267, 1e-12);
  EXPECT_EQ(script_sleep_calls(), 2);
  EXPECT_EQ(script_slept_ms(), 250);
}

TEST(ScriptClock, DefaultsAndDrawingCallsTakeNoTime) {
  start("");
  open_screen(320, 240, 32, 2, 0);
  clear_page();
  fill_box(0, 0, 10, 10, 0xFFFFFF);
  put_pixel(1, 1, 0xFF);
  EXPECT_NEAR(script_time(), 0.000001, 1e-12);
  set_pages(0, 1);
  EXPECT_NEAR(script_time(), 0.002001, 1e-12);
}

// Ten flips of 0.1 s reach exactly 1 s (summed as doubles they fall just short), so an event
// at 1.0 is met by the tenth flip and not one flip late.
TEST(ScriptClock, FlipsMeetAnEventOnTheDot) {
  start("frame-time 0.1\n1.0 char x\n");
  for (int flip = 0; flip < 9; ++flip) set_pages(0, 0);
  EXPECT_EQ(read_key(), "");
  set_pages(0, 0);
  EXPECT_EQ(read_key(), "x");
}

TEST(ScriptClock, SameScriptSameRun) {
  const std::string text = "quantum 0.0003\n0.5 down 57\n0.75 up 57\n1 end\n";
  auto run = [&] {
    start(text);
    std::vector<double> readings;
    try {
      for (;;) {
        readings.push_back(read_clock());
        if (key_held(57) != 0) readings.push_back(-1);
      }
    } catch (const ScriptEnd&) {
    }
    return readings;
  };
  const std::vector<double> first = run();
  EXPECT_GT(first.size(), 1000u);
  EXPECT_EQ(first, run());
}

TEST(ScriptEvents, AppliedBeforeTheCallThatReachesTheirTime) {
  start("quantum 0.1\n0.3 down 75\n0.5 up 75\n");
  EXPECT_EQ(key_held(75), 0);  // 0.1
  EXPECT_EQ(key_held(75), 0);  // 0.2
  EXPECT_EQ(key_held(75), 1);  // 0.3: the event is due and applied before the answer
  EXPECT_EQ(key_held(75), 1);  // 0.4
  EXPECT_EQ(key_held(75), 0);  // 0.5
}

TEST(ScriptEvents, SetPagesAppliesDueEventsBeforeItsFlipHook) {
  start("frame-time 0.01\n0.01 mouse 5 6\n");
  open_screen(320, 240, 32, 2, 0);
  MouseState seen;
  int calls = 0;
  set_flip_hook([&] {
    ++calls;
    EXPECT_EQ(work_page(), 1);
    EXPECT_EQ(visible_page(), 0);
  });
  set_pages(1, 0);
  EXPECT_EQ(calls, 1);
  seen = read_mouse();
  EXPECT_EQ(seen.x, 5);
  EXPECT_EQ(seen.y, 6);
  EXPECT_EQ(seen.buttons, 0);
}

TEST(ScriptKeys, HeldOnlyForRealCodesAndWhileFocused) {
  start("0 down 0\n0 down 127\n0 down 1\n");
  EXPECT_EQ(key_held(0), 0);  // no key has scan code 0
  EXPECT_NE(key_held(127), 0);
  EXPECT_NE(key_held(1), 0);
  for (int code : {-1, 128, 200, 1 << 20}) EXPECT_EQ(key_held(code), 0) << code;

  // Losing focus lets go of every key; coming back brings none of them back, and keys pressed
  // while away are never seen.
  script_focus(false);
  EXPECT_EQ(key_held(1), 0);
  script_key(57, true);
  script_focus(true);
  EXPECT_EQ(key_held(1), 0);
  EXPECT_EQ(key_held(127), 0);
  EXPECT_EQ(key_held(57), 0);
  script_key(57, true);
  EXPECT_NE(key_held(57), 0);
}

TEST(ScriptKeys, BlurAndFocusEventsFromTheScript) {
  start("quantum 0.1\n0 down 57\n0.2 blur\n0.3 down 75\n0.4 focus\n");
  EXPECT_NE(key_held(57), 0);  // 0.1
  EXPECT_EQ(key_held(57), 0);  // 0.2 blurred
  EXPECT_EQ(key_held(75), 0);  // 0.3 pressed while away
  EXPECT_EQ(key_held(57), 0);  // 0.4 focus does not restore
  EXPECT_EQ(key_held(75), 0);
}

TEST(ScriptKeys, QueueKeepsTheFifteenNewest) {
  std::string text;
  const std::string typed = "abcdefghijklmnop";  // 16 characters
  for (char c : typed) text += std::string("0 char ") + c + "\n";
  start(text);
  // The 16th entry pushed out the oldest, "a".
  for (char c : typed.substr(1)) EXPECT_EQ(read_key(), std::string(1, c));
  EXPECT_EQ(read_key(), "");
  EXPECT_EQ(read_key(), "");
}

TEST(ScriptKeys, CloseRequestIsQueuedEvenWithoutFocus) {
  start("quantum 0.1\n0.1 char x\n0.1 blur\n0.1 close\n0.1 char y\n");
  EXPECT_EQ(read_key(), "x");
  const std::string close = read_key();
  ASSERT_EQ(close.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(close[0]), 255);
  EXPECT_EQ(close[1], 'k');
  EXPECT_EQ(close, kCloseRequest);
  EXPECT_EQ(read_key(), "");  // typed while away: not received
}

// The real window's queue rule: typing never pushes the close request out, and a second request
// while one waits is the same request.
TEST(ScriptKeys, CloseRequestOutlastsTypingAndQueuesOnce) {
  std::string text = "0 char a\n0 close\n0 close\n";
  for (int i = 0; i < 20; ++i) text += std::string("0 char ") + static_cast<char>('b' + i) + "\n";
  start(text);
  EXPECT_EQ(read_key(), kCloseRequest);
  for (int i = 6; i < 20; ++i) EXPECT_EQ(read_key(), std::string(1, static_cast<char>('b' + i)));
  EXPECT_EQ(read_key(), "");
  script_close();
  script_close();
  EXPECT_EQ(read_key(), kCloseRequest);
  EXPECT_EQ(read_key(), "");
}

TEST(ScriptMouse, OutsideUntilTheFirstMoveAndAfterLeaving) {
  start(
      "quantum 0.1\n0.3 mouse 10 20\n0.4 press left\n0.4 press middle\n0.5 leave\n"
      "0.6 release middle\n0.7 mouse 30 40\n0.7 press right\n0.8 blur\n0.9 focus\n"
      "1.05 press left\n1.06 release left\n1.2 mouse 400 10\n");
  auto expect_mouse = [](int x, int y, int buttons) {
    const MouseState m = read_mouse();
    EXPECT_EQ(m.x, x);
    EXPECT_EQ(m.y, y);
    EXPECT_EQ(m.buttons, buttons);
  };
  open_screen(320, 240, 32, 2, 0);  // 0.1
  expect_mouse(-1, -1, -1);         // 0.2 not yet in the window
  expect_mouse(10, 20, 0);          // 0.3
  expect_mouse(10, 20, 5);          // 0.4 left is bit 0, middle bit 2
  expect_mouse(-1, -1, -1);         // 0.5 left the window
  expect_mouse(-1, -1, -1);         // 0.6 still outside
  expect_mouse(30, 40, 3);          // 0.7 back in; right is bit 1
  expect_mouse(-1, -1, -1);         // 0.8 unfocused
  expect_mouse(30, 40, 0);          // 0.9 buttons let go while away stay up
  expect_mouse(30, 40, 0);          // 1.0
  expect_mouse(30, 40, 1);          // 1.1 a click between two reads shows in the next
  expect_mouse(-1, -1, -1);         // 1.2 beside the picture, as a window reads it
}

// A hidden window suspends the game: the script's clock goes on through the span, the game's
// clock leaves it out, and the events in the span still come in their order.
TEST(ScriptHide, TheGamesClockSkipsTheHiddenSpan) {
  start("quantum 0.1\n0.25 hide\n0.5 down 57\n1.25 show\n");
  const double origin = read_clock() - 0.1;
  EXPECT_NEAR(read_clock() - origin, 0.2, 1e-9);
  EXPECT_NEAR(read_clock() - origin, 0.3, 1e-9);  // meets the hide, and the show a second on
  EXPECT_NEAR(script_time(), 1.3, 1e-9);
  EXPECT_NEAR(script_hidden_time(), 1.0, 1e-9);
  EXPECT_EQ(key_held(kKeySpace), 1);
  EXPECT_NEAR(read_clock() - origin, 0.5, 1e-9);
}

TEST(ScriptHide, AHideWithNoShowEndsTheRun) {
  start("quantum 0.1\n0.15 hide\n0.2 focus\n");
  read_clock();
  read_clock();  // meets the hide
  EXPECT_THROW(read_clock(), ScriptEnd);
}

TEST(ScriptEnds, EndThrowsAtTheNextCallAndStaysEnded) {
  start("frame-time 0.01\n0.01 end\n");
  open_screen(320, 240, 32, 2, 0);
  int hooks = 0;
  set_flip_hook([&] { ++hooks; });
  set_pages(1, 0);  // reaches the end; its flip still completes
  EXPECT_EQ(hooks, 1);
  EXPECT_THROW(key_held(1), ScriptEnd);
  EXPECT_THROW(set_pages(0, 1), ScriptEnd);
  EXPECT_THROW(read_clock(), ScriptEnd);
  EXPECT_EQ(hooks, 1);
}

TEST(ScriptEnds, ExitProgramCarriesItsStatus) {
  start("");
  for (int status : {0, 3, 255}) {
    try {
      exit_program(status);
      ADD_FAILURE() << "exit_program returned";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.status, status);
    }
  }
}

TEST(ScriptScreen, OpenScreenRemembersFullscreenAndGivesBlackPages) {
  start("");
  EXPECT_FALSE(script_fullscreen());
  open_screen(320, 240, 32, 2, 1);
  EXPECT_TRUE(script_fullscreen());
  EXPECT_EQ(page_width(), 320);
  EXPECT_EQ(page_height(), 240);
  EXPECT_EQ(page_count(), 2);
  fill_box(0, 0, 319, 239, 0x123456);
  set_pages(1, 1);
  open_screen(320, 240, 32, 2, 0);
  EXPECT_FALSE(script_fullscreen());
  EXPECT_EQ(work_page(), 0);
  EXPECT_EQ(visible_page(), 0);
  EXPECT_EQ(page_pixels(0)[0], 0u);
  // A reset is a fresh run: no screen at all.
  start("");
  EXPECT_EQ(page_count(), 0);
  EXPECT_FALSE(script_fullscreen());
}

// Suites run in any order, so a reset must leave nothing of the run before it, the random
// numbers included: a fresh generator's first draw is the C library's famous 16838.
TEST(ScriptReset, LeavesNothingOfTheRunBefore) {
  start("0 down 50\n0 down 57\n0 char q\n0 mouse 5 6\n0 press left\n");
  open_screen(320, 240, 32, 2, 1);
  seed_random(1234);
  random_unit();
  play_sound(3);
  sleep_ms(20);
  ASSERT_TRUE(script_muted());
  ASSERT_EQ(key_held(kKeySpace), 1);

  start("");
  EXPECT_EQ(random_unit(), 16838 / 32768.0);
  EXPECT_EQ(key_held(kKeySpace), 0);
  EXPECT_EQ(read_key(), "");
  EXPECT_EQ(read_mouse().buttons, -1);
  EXPECT_FALSE(script_muted());
  EXPECT_TRUE(script_sound_starts().empty());
  EXPECT_EQ(script_sleep_calls(), 0);
  EXPECT_FALSE(script_fullscreen());
  EXPECT_EQ(page_count(), 0);
}

struct BadLine {
  const char* text;
  int line;
  const char* says;
};

// The benchmarks watch and steer the game through the probe alone, so every report must come
// at its point with the platform's own answer, and a probe's answer must be what the game gets.
struct ProbeLog {
  static inline std::vector<std::string> calls;
};

TEST(ScriptProbe, ReportsEachCallAndStandsInForKeysAndClock) {
  start("0 down 57\n");
  ProbeLog::calls.clear();
  PlatformProbe probe;
  probe.screen_opening = [] { ProbeLog::calls.push_back("opening"); };
  probe.screen_opened = [](bool opened) {
    ProbeLog::calls.push_back(std::string("opened ") + (opened ? "yes" : "no"));
  };
  probe.pages_set = [](int work, int visible) {
    ProbeLog::calls.push_back("pages " + std::to_string(work) + " " + std::to_string(visible) +
                              " work " + std::to_string(work_page()));
  };
  probe.key_held = [](int code, int answer) {
    ProbeLog::calls.push_back("key " + std::to_string(code) + " " + std::to_string(answer));
    return code == 30 ? 1 : 0;
  };
  probe.clock_read = [](double reading) { return reading + 100; };
  set_platform_probe(&probe);
  EXPECT_TRUE(open_screen(320, 240, 32, 2, 0));
  set_pages(1, 0);
  EXPECT_EQ(key_held(57), 0);
  EXPECT_EQ(key_held(30), 1);
  const double steered = read_clock();
  set_platform_probe(nullptr);
  EXPECT_NEAR(steered - read_clock(), 100, 0.01);
  EXPECT_EQ(key_held(57), 1);
  EXPECT_EQ(ProbeLog::calls, (std::vector<std::string>{"opening", "opened yes", "pages 1 0 work 1",
                                                       "key 57 1", "key 30 0"}));
}

TEST(ScriptParse, MalformedLinesNameTheirLine) {
  const BadLine cases[] = {
      {"0 jump", 1, "unknown event"},
      {"# fine\n\nsoon down 1", 3, "time"},
      {"-1 down 1", 1, "time"},
      {"nan down 1", 1, "time"},
      {"0.5", 1, "missing event"},
      {"0 down", 1, "takes 1 argument"},
      {"0 down 1 2", 1, "takes 1 argument"},
      {"0 down 128", 1, "scan code"},
      {"0 down -1", 1, "scan code"},
      {"0 down 1x", 1, "scan code"},
      {"0 char ab", 1, "one character"},
      {"0 mouse 1", 1, "takes 2 arguments"},
      {"0 mouse 1 y", 1, "two whole numbers"},
      {"0 press up", 1, "button"},
      {"0 leave now", 1, "takes 0 arguments"},
      {"1 down 1\n0.5 up 1", 2, "backwards"},
      {"0 down 1\nframe-time 0.01", 2, "before the first event"},
      {"quantum 0", 1, "above 0"},
      {"frame-time fast", 1, "seconds"},
      {"frame-time", 1, "one value"},
  };
  for (const BadLine& bad : cases) {
    Script script;
    script.settings.quantum = 0.5;  // untouched on failure
    std::string error;
    EXPECT_FALSE(parse_script(bad.text, script, error)) << bad.text;
    EXPECT_NE(error.find("line " + std::to_string(bad.line) + ":"), std::string::npos)
        << bad.text << " -> " << error;
    EXPECT_NE(error.find(bad.says), std::string::npos) << bad.text << " -> " << error;
    EXPECT_EQ(script.settings.quantum, 0.5);
  }
}

TEST(ScriptParse, EventsSettingsAndComments) {
  const Script script = parse(
      "# a comment line\n"
      "frame-time 0.016  # sixty frames a second\n"
      "quantum 1e-5\n"
      "\t0.5\tdown 57\r\n"
      "0.5 up 57\n"
      "1 char q\n"
      "1.25 mouse -3 200\n"
      "2 press middle\n"
      "2 release right\n"
      "3 leave\n3 blur\n3 focus\n3 close\n3.5 hide\n3.5 show\n4 end # done\n");
  EXPECT_DOUBLE_EQ(script.settings.frame_time, 0.016);
  EXPECT_DOUBLE_EQ(script.settings.quantum, 1e-5);
  using Kind = ScriptEvent::Kind;
  const std::vector<Kind> kinds = {Kind::kDown,  Kind::kUp,      Kind::kChar,  Kind::kMouse,
                                   Kind::kPress, Kind::kRelease, Kind::kLeave, Kind::kBlur,
                                   Kind::kFocus, Kind::kClose,   Kind::kHide,  Kind::kShow,
                                   Kind::kEnd};
  ASSERT_EQ(script.events.size(), kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(script.events[i].kind, kinds[i]) << i;
  EXPECT_EQ(script.events[0].code, 57);
  EXPECT_DOUBLE_EQ(script.events[0].time, 0.5);
  EXPECT_EQ(script.events[2].code, 'q');
  EXPECT_EQ(script.events[3].x, -3);
  EXPECT_EQ(script.events[3].y, 200);
  EXPECT_EQ(script.events[4].code, 2);
  EXPECT_EQ(script.events[5].code, 1);
  EXPECT_DOUBLE_EQ(script.events[12].time, 4);
}

TEST(ScriptPng, VisiblePageRoundTrips) {
  start("");
  open_screen(320, 240, 32, 2, 0);
  set_pages(1, 0);
  fill_box(0, 0, 319, 239, 0xFF000000u | 0x102030u);  // the fourth byte is not colour
  put_pixel(0, 0, 0xFF0000);
  put_pixel(319, 0, 0x00FF00);
  put_pixel(0, 239, 0x0000FF);
  put_pixel(319, 239, 0xFFFFFF);
  const ScratchDir scratch("page-png");
  const std::string path = scratch.file("page.png");

  ASSERT_TRUE(save_page_png(path, 1));
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(read_png(path, width, height, rgb));
  ASSERT_EQ(width, 320);
  ASSERT_EQ(height, 240);
  const uint32_t* pixels = page_pixels(1);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    const uint32_t back =
        (uint32_t{rgb[i * 3]} << 16) | (uint32_t{rgb[i * 3 + 1]} << 8) | rgb[i * 3 + 2];
    ASSERT_EQ(back, pixels[i] & 0xFFFFFFu) << "pixel " << i;
  }
  EXPECT_EQ(rgb[0], 0xFF);
  EXPECT_EQ(rgb[(319 * 3) + 1], 0xFF);

  // The default is the visible page, which is still black.
  ASSERT_TRUE(save_page_png(path));
  ASSERT_TRUE(read_png(path, width, height, rgb));
  for (uint8_t channel : rgb) ASSERT_EQ(channel, 0);

  EXPECT_FALSE(save_page_png(path, 2));  // no such page
  EXPECT_FALSE(save_page_png("/nonexistent-dir/x.png"));
}

}  // namespace
