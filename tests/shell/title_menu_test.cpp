// The title menu and the intro on the scripted platform, with a tiny font that lets the tests
// read the pages back as text: where choices are hit, what counts as a click, the ways out.
#include "shell/title_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/internal/pages.h"
#include "platform/platform.h"
#include "platform/script/script_platform.h"
#include "shell_test_support.h"
#include "state/game_state.h"
#include "support/timeline.h"

namespace {

using shell_test::FlipCounter;
using shell_test::StopRun;

struct MenuOutcome {
  bool returned = false;  // Start was chosen and the intro is over
  bool exited = false;
  int status = -1;
  bool stopped = false;  // the test ended the run itself
};

class TitleMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_script_platform(Script{});
    state = std::make_unique<GameState>();
    state->screen_w = 320;
    state->screen_h = 240;
    shell_test::fill_tiny_font(*state);
    set_screen_mode(*state);
    flips = std::make_unique<FlipCounter>();
  }
  void TearDown() override { flips.reset(); }

  MenuOutcome run_menu() {
    MenuOutcome outcome;
    try {
      title_menu(*state);
      outcome.returned = true;
    } catch (const ProgramExit& exit) {
      outcome.exited = true;
      outcome.status = exit.status;
    } catch (const StopRun&) {
      outcome.stopped = true;
    }
    return outcome;
  }

  // Input between frames: the step for flip n runs inside frame n's flip, so a key it holds is
  // seen by the key checks that close frame n, and the mouse it moves by frame n + 1. The run
  // stops at flip `last`.
  void script_frames(std::vector<std::function<void()>> steps, int last) {
    flips->on_flip = [steps = std::move(steps), last](int flip) {
      if (flip >= last) throw StopRun{};
      if (flip <= static_cast<int>(steps.size()) && steps[flip - 1]) steps[flip - 1]();
    };
  }

  // The page that the last flip showed.
  int shown() const { return visible_page(); }

  std::unique_ptr<GameState> state;
  std::unique_ptr<FlipCounter> flips;
};

TEST_F(TitleMenuTest, DrawsTheMenuAtItsPlaces) {
  script_frames({}, 2);
  ASSERT_TRUE(run_menu().stopped);
  EXPECT_EQ(shell_test::kTinyFont.read(shown(), 80, 48, 20), "ZORBLAX VENDRIK KEST");
  EXPECT_EQ(shell_test::kTinyFont.read(shown(), 120, 80, 10), "START GAME");
  EXPECT_EQ(shell_test::kTinyFont.read(shown(), 124, 112, 9), "QUIT GAME");
  EXPECT_EQ(shell_test::kTinyFont.read(shown(), 100, 160, 15), "FULLSCREEN: OFF");
  // Nothing else: the glyph cells of the four texts, less their spaces.
  EXPECT_EQ(shell_test::count_lit_pixels(shown()), (18 + 9 + 8 + 14) * 64);
}

// Pointer positions on and just off the edges of each box, with the button and Escape held as
// the menu is entered: the press counts in the first frame, and Escape then ends the menu after
// that frame unless Start or Quit was hit.
enum class Hit { kNone, kFullscreen, kStart, kQuit };
struct HitCase {
  int x;
  int y;
  Hit hit;
};

// Named by the point and what it hits, the same on every run: "x121_y84_none", "xm1_ym1_none"
// for (-1, -1).
std::string hit_case_name(const HitCase& c) {
  static constexpr const char* kHitNames[] = {"none", "fullscreen", "start", "quit"};
  const auto number = [](int v) { return v < 0 ? "m" + std::to_string(-v) : std::to_string(v); };
  return "x" + number(c.x) + "_y" + number(c.y) + "_" + kHitNames[static_cast<int>(c.hit)];
}

void PrintTo(const HitCase& c, std::ostream* out) {
  *out << hit_case_name(c);
}

class TitleMenuHitTest : public TitleMenuTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(TitleMenuHitTest, HitsOnlyInsideTheBoxEdges) {
  const HitCase c = GetParam();
  script_mouse_move(c.x, c.y);
  script_button(kLeftButtonBit, true);
  script_key(kKeyEscape, true);
  const MenuOutcome outcome = run_menu();
  switch (c.hit) {
    case Hit::kStart:
      EXPECT_TRUE(outcome.returned);
      EXPECT_EQ(flips->flips(), 1);  // one intro frame, cut by Escape
      break;
    case Hit::kQuit:
      EXPECT_TRUE(outcome.exited);
      EXPECT_EQ(flips->flips(), 0);  // before the first flip
      break;
    case Hit::kFullscreen:
    case Hit::kNone:
      EXPECT_TRUE(outcome.exited);
      EXPECT_EQ(flips->flips(), 1);
      break;
  }
  EXPECT_EQ(state->fullscreen, c.hit == Hit::kFullscreen ? 1 : 0);
  EXPECT_EQ(outcome.status, c.hit == Hit::kStart ? -1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    BoxEdges, TitleMenuHitTest,
    ::testing::Values(
        // Start Game: box (120, 80) 80 x 8.
        HitCase{121, 84, Hit::kNone}, HitCase{122, 84, Hit::kStart}, HitCase{198, 84, Hit::kStart},
        HitCase{199, 84, Hit::kNone}, HitCase{160, 81, Hit::kNone}, HitCase{160, 82, Hit::kStart},
        HitCase{160, 86, Hit::kStart}, HitCase{160, 87, Hit::kNone},
        // Quit Game: box (120, 112) 72 x 8, starting left of its text.
        HitCase{121, 116, Hit::kNone}, HitCase{122, 116, Hit::kQuit}, HitCase{190, 116, Hit::kQuit},
        HitCase{191, 116, Hit::kNone}, HitCase{150, 113, Hit::kNone}, HitCase{150, 114, Hit::kQuit},
        HitCase{150, 118, Hit::kQuit}, HitCase{150, 119, Hit::kNone},
        // Full-screen switch: box (100, 160) 120 x 8.
        HitCase{101, 164, Hit::kNone}, HitCase{102, 164, Hit::kFullscreen},
        HitCase{218, 164, Hit::kFullscreen}, HitCase{219, 164, Hit::kNone},
        HitCase{160, 161, Hit::kNone}, HitCase{160, 162, Hit::kFullscreen},
        HitCase{160, 166, Hit::kFullscreen}, HitCase{160, 167, Hit::kNone},
        // Between the choices and outside the window.
        HitCase{160, 100, Hit::kNone}, HitCase{-1, -1, Hit::kNone},
        // The middle of each area, where the bot clicks.
        HitCase{click_box_middle(kStartBox, 320).x, click_box_middle(kStartBox, 320).y,
                Hit::kStart},
        HitCase{click_box_middle(kQuitBox, 320).x, click_box_middle(kQuitBox, 320).y, Hit::kQuit},
        HitCase{click_box_middle(kFullscreenBox, 320).x, click_box_middle(kFullscreenBox, 320).y,
                Hit::kFullscreen}),
    [](const ::testing::TestParamInfo<HitCase>& param) { return hit_case_name(param.param); });

TEST_F(TitleMenuTest, OnlyThePressEdgeChooses) {
  // Held on entry over the switch: one toggle for the whole hold, however many frames.
  script_mouse_move(160, 164);
  script_button(kLeftButtonBit, true);
  std::vector<int> fullscreen_by_frame;
  flips->on_flip = [&](int flip) {
    fullscreen_by_frame.push_back(state->fullscreen);
    if (flip == 5) script_button(kLeftButtonBit, false);
    if (flip == 6) script_button(kLeftButtonBit, true);
    if (flip == 9) throw StopRun{};
  };
  ASSERT_TRUE(run_menu().stopped);
  EXPECT_EQ(fullscreen_by_frame, (std::vector<int>{1, 1, 1, 1, 1, 1, 0, 0, 0}));
}

TEST_F(TitleMenuTest, APressDraggedOntoAChoiceDoesNothing) {
  script_mouse_move(10, 10);
  script_frames({[] { script_button(kLeftButtonBit, true); },  // pressed off every box
                 [] { script_mouse_move(160, 164); },          // dragged onto the switch
                 [] { script_mouse_move(150, 116); },          // onto Quit
                 [] { script_mouse_move(160, 84); }},          // onto Start
                8);
  ASSERT_TRUE(run_menu().stopped);
  EXPECT_EQ(state->fullscreen, 0);
}

TEST_F(TitleMenuTest, ComingBackIntoTheWindowWithTheButtonHeldDoesNotClick) {
  // The pointer starts outside the window, where the button bits read -1.
  script_frames({[] { script_button(kLeftButtonBit, true); },
                 [] { script_mouse_move(160, 164); },  // back in, held: no click
                 nullptr, [] { script_button(kLeftButtonBit, false); },
                 [] { script_button(kLeftButtonBit, true); }},  // the first real press clicks
                8);
  std::vector<int> fullscreen_by_frame;
  const auto script_step = flips->on_flip;
  flips->on_flip = [&, script_step](int flip) {
    fullscreen_by_frame.push_back(state->fullscreen);
    script_step(flip);
  };
  ASSERT_TRUE(run_menu().stopped);
  EXPECT_EQ(fullscreen_by_frame, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1}));
}

TEST_F(TitleMenuTest, TheSwitchChangesTheLabelAndTheScreenOnlyAtStart) {
  script_mouse_move(160, 164);
  script_button(kLeftButtonBit, true);
  bool fullscreen_while_in_menu = true;
  std::string label;
  script_frames({[&] {
                   fullscreen_while_in_menu = script_fullscreen();
                   script_button(kLeftButtonBit, false);
                 },
                 [&] {
                   label = shell_test::kTinyFont.read(shown(), 104, 160, 14);
                   script_mouse_move(160, 84);
                 },
                 [] { script_button(kLeftButtonBit, true); },
                 // The first intro frame: Escape ends the intro after it.
                 [] { script_key(kKeyEscape, true); }},
                100);
  EXPECT_TRUE(run_menu().returned);
  EXPECT_FALSE(fullscreen_while_in_menu);
  EXPECT_EQ(label, "FULLSCREEN: ON");
  EXPECT_TRUE(script_fullscreen());
}

TEST_F(TitleMenuTest, QuittingRightAfterAToggleLeavesTheScreenAlone) {
  script_mouse_move(160, 164);
  script_button(kLeftButtonBit, true);
  script_key(kKeyEscape, true);
  const MenuOutcome outcome = run_menu();
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(state->fullscreen, 1);
  EXPECT_FALSE(script_fullscreen());
}

TEST_F(TitleMenuTest, StartReopensTheScreenEvenWhenTheChoiceIsUnchanged) {
  state->fullscreen = 1;
  set_screen_mode(*state);
  state->fullscreen = 0;  // as if switched back in the menu
  script_mouse_move(160, 84);
  script_button(kLeftButtonBit, true);
  script_key(kKeyEscape, true);
  EXPECT_TRUE(run_menu().returned);
  EXPECT_FALSE(script_fullscreen());
}

TEST_F(TitleMenuTest, EscapeQuitsAfterThatFramesFlipAndReleasesTheSprites) {
  script_frames({nullptr, nullptr, [] { script_key(kKeyEscape, true); }}, 100);
  const MenuOutcome outcome = run_menu();
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(flips->flips(), 3);
  EXPECT_TRUE(state->sprites.empty());
}

TEST_F(TitleMenuTest, QuitReleasesTheSprites) {
  script_mouse_move(150, 116);
  script_button(kLeftButtonBit, true);
  const MenuOutcome outcome = run_menu();
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_TRUE(state->sprites.empty());
}

// The menu takes one queue entry per frame, so a close request behind typed keys is reached
// after as many frames as there are entries before it: 14 at most, as the queue keeps 15.
TEST_F(TitleMenuTest, TheCloseRequestIsTakenOneEntryPerFrame) {
  struct Case {
    int typed_before;
    int flips_at_exit;
  };
  for (const Case c : {Case{0, 1}, Case{3, 4}, Case{14, 15}, Case{20, 15}}) {
    SCOPED_TRACE(c.typed_before);
    TearDown();
    SetUp();
    for (int i = 0; i < c.typed_before; ++i) script_type(static_cast<char>('a' + i % 26));
    script_close();
    script_frames({}, 100);
    const MenuOutcome outcome = run_menu();
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(flips->flips(), c.flips_at_exit);
    EXPECT_TRUE(state->sprites.empty());
  }
}

TEST_F(TitleMenuTest, OtherTypedKeysDoNotQuit) {
  for (char c : std::string("qQ\x1b k")) script_type(c);
  script_frames({}, 10);
  EXPECT_TRUE(run_menu().stopped);
}

// Starts the intro from a click in the first frame and records, for every intro frame, the
// clock at its flip and the row where the first story line was drawn (-1 when off the page).
struct IntroFrame {
  double time;
  int first_line_row;
  std::string last_line_top_row;
};

class IntroTest : public TitleMenuTest {
 protected:
  void start_intro() {
    script_mouse_move(160, 84);
    script_button(kLeftButtonBit, true);
    flips->on_flip = [this](int) {
      frames.push_back({script_time(), first_line_row(), last_line_top_row()});
      if (on_intro_frame) on_intro_frame(static_cast<int>(frames.size()));
    };
    started_at = script_time();
  }

  // Column 25 crosses the "W" of the first line and no other line's "W": its topmost row of
  // that colour is the first line's row.
  int first_line_row() const {
    const uint32_t* pixels = page_pixels(shown());
    for (int y = 0; y < page_height(); ++y) {
      if (TestFont::char_of(pixels[y * page_width() + 25]) == 'W') return y;
    }
    return -1;
  }
  // Row 0 across the last line's cells, which shows that line's bottom row as it leaves.
  std::string last_line_top_row() const {
    const uint32_t* pixels = page_pixels(shown());
    std::string row;
    for (int cell = 0; cell < 35; ++cell) row += TestFont::char_of(pixels[20 + 8 * cell + 1]);
    return row;
  }

  std::vector<IntroFrame> frames;
  std::function<void(int frame)> on_intro_frame;
  double started_at = 0;
};

TEST_F(IntroTest, ShowsTheStoryAtItsPlaces) {
  start_intro();
  int checked_at_row = -1;
  on_intro_frame = [&](int) {
    const int top = first_line_row();
    if (top != 100) return;
    checked_at_row = top;
    const std::pair<int, const char*> lines[] = {
        {0, "IT WAS THE END OF THE GIBDIB DYNASTY AND"},
        {12, "THE WAAKA PEOPLES NEEDED SOMEWHERE TO GO"},
        {36, "IT WAS NOT LONG BEFORE THEY FOUND EARTH"},
        {48, "AND THEY SET OUT TO POPULATE IT DESPITE"},
        {60, "THE FACT IT WAS ALREADY POPULATED"},
        {84, "YOU MUST STOP THEM AT ANY EXPENCE"},
        {96, "YOU ARE EARTH'S LAST AND FINAL HOPE"},
    };
    int glyph_cells = 0;
    for (const auto& [offset, text] : lines) {
      const std::string expected = shell_test::as_drawn(text);
      const int x = 160 - 4 * static_cast<int>(expected.size());
      EXPECT_EQ(
          shell_test::kTinyFont.read(shown(), x, top + offset, static_cast<int>(expected.size())),
          expected);
      for (char c : expected) glyph_cells += c != ' ';
    }
    EXPECT_EQ(shell_test::count_lit_pixels(shown()), glyph_cells * 64);
    throw StopRun{};
  };
  EXPECT_TRUE(run_menu().stopped);
  EXPECT_EQ(checked_at_row, 100);
}

TEST_F(IntroTest, EndsByItselfOnceTheLastLineHasGoneBy) {
  start_intro();
  ASSERT_TRUE(run_menu().returned);
  ASSERT_GT(frames.size(), 2u);
  // 344 pixels at 10 pixels a second, in steps taken just over 0.1 s apart.
  const double took = script_time() - started_at;
  EXPECT_GT(took, 34.0);
  EXPECT_LT(took, 36.0);
  // The first frame is drawn at y = 240, below the page.
  EXPECT_EQ(frames.front().first_line_row, -1);
  // The last frame is the one whose step reached -104: it was still drawn at -103, with the
  // bottom row of the last line (offset 96) on row 0.
  EXPECT_EQ(frames.back().last_line_top_row,
            shell_test::as_drawn("YOU ARE EARTH'S LAST AND FINAL HOPE"));
  // The story moves up one pixel at a time on a fast machine, never down.
  int previous = 240;
  for (const IntroFrame& frame : frames) {
    if (frame.first_line_row < 0) continue;
    EXPECT_LE(frame.first_line_row, previous);
    EXPECT_GE(frame.first_line_row, previous - 1);
    previous = frame.first_line_row;
  }
  EXPECT_EQ(previous, 0);
}

TEST_F(IntroTest, TheScrollDistanceFollowsTheClock) {
  // Frames of 0.3 s make steps of three pixels, so the story still takes its 34 s or so.
  Script slow;
  slow.settings.frame_time = 0.3;
  flips.reset();
  reset_script_platform(slow);
  set_screen_mode(*state);
  flips = std::make_unique<FlipCounter>();
  start_intro();
  ASSERT_TRUE(run_menu().returned);
  const double took = script_time() - started_at;
  EXPECT_GT(took, 34.0);
  EXPECT_LT(took, 35.5);
  EXPECT_LT(frames.size(), 120u);
}

TEST_F(IntroTest, EscapeCutsItShortAfterThatFrame) {
  start_intro();
  on_intro_frame = [](int frame) {
    if (frame == 20) script_key(kKeyEscape, true);
  };
  EXPECT_TRUE(run_menu().returned);
  EXPECT_EQ(frames.size(), 20u);
}

}  // namespace
