// The platform contract without a window: time is virtual and moves only when the game asks the
// platform something, and input comes from a timeline, so every run of a script is the same run.
#include "platform/script/script_platform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/input/input_core.h"
#include "platform/internal/pages.h"
#include "platform/internal/probe.h"
#include "platform/internal/random.h"
#include "platform/platform.h"
#include "platform/script/script_sound.h"

namespace {

// The clock counts whole nanoseconds, so that adding frame times never drifts past an event
// time by a rounding error and the same script always meets its events at the same call.
using Ticks = int64_t;
constexpr double kTicksPerSecond = 1e9;

Ticks to_ticks(double seconds) {
  return std::llround(seconds * kTicksPerSecond);
}

// The clock and where the timeline stands, which every platform call reads and moves: kept
// apart from the rest in one plain record that needs no start-up, so that a call costs a few
// additions and one comparison until the next event comes due.
struct ScriptClock {
  Ticks now = 0;
  Ticks quantum = 1;
  Ticks frame_time = 0;
  Ticks next_due = std::numeric_limits<Ticks>::max();  // the next event's time, if any
  Ticks hidden = 0;  // time spent hidden, which the game's clock leaves out
  double origin = 0;
  bool ended = false;
};
constinit ScriptClock g_clock;

struct ScriptPlatform {
  Script script;
  std::vector<Ticks> event_ticks;  // every event's time in clock ticks
  size_t next_event = 0;

  // The script's pointer is in the screen's own pixels, over a picture that fills the window.
  InputCore input;

  Ticks hidden_since = 0;  // the time of the hide that suspended the game

  bool fullscreen = false;
  int64_t sleep_calls = 0;
  int64_t slept_ms = 0;
  std::function<void()> flip_hook;
  std::function<void(ScriptPoll, int)> poll_hook;
};

ScriptPlatform& platform() {
  static ScriptPlatform state;
  return state;
}

void apply_event(const ScriptEvent& event) {
  using Kind = ScriptEvent::Kind;
  switch (event.kind) {
    case Kind::kDown:
      script_key(event.code, true);
      break;
    case Kind::kUp:
      script_key(event.code, false);
      break;
    case Kind::kChar:
      script_type(static_cast<char>(event.code));
      break;
    case Kind::kMouse:
      script_mouse_move(event.x, event.y);
      break;
    case Kind::kPress:
      script_button(event.code, true);
      break;
    case Kind::kRelease:
      script_button(event.code, false);
      break;
    case Kind::kLeave:
      script_leave();
      break;
    case Kind::kBlur:
      script_focus(false);
      break;
    case Kind::kFocus:
      script_focus(true);
      break;
    case Kind::kClose:
      script_close();
      break;
    case Kind::kHide:
      platform().input.hide();
      break;
    case Kind::kShow:
      platform().input.show();
      break;
    case Kind::kEnd:
      g_clock.ended = true;
      break;
  }
}

// Takes in the events that have come due. A hide suspends the game until the next show: the
// clock moves on by the whole span from the hide's time to the show's, and counts it as
// hidden, so the game's own clock reads on exactly as if the span had not been; the events in
// the span come in their order. A hide with no show after it ends the run.
void apply_events_due() {
  ScriptPlatform& p = platform();
  const auto& events = p.script.events;
  for (;;) {
    while (p.next_event < events.size() && p.event_ticks[p.next_event] <= g_clock.now) {
      if (events[p.next_event].kind == ScriptEvent::Kind::kHide && !p.input.hidden())
        p.hidden_since = p.event_ticks[p.next_event];
      apply_event(events[p.next_event]);
      ++p.next_event;
    }
    if (!p.input.hidden() || g_clock.ended) break;
    size_t show = p.next_event;
    while (show < events.size() && events[show].kind != ScriptEvent::Kind::kShow) ++show;
    if (show == events.size()) {
      g_clock.ended = true;
      break;
    }
    const Ticks span = p.event_ticks[show] - p.hidden_since;
    note_script_suspended(static_cast<double>(p.hidden_since) / kTicksPerSecond,
                          static_cast<double>(p.event_ticks[show]) / kTicksPerSecond);
    g_clock.now += span;
    g_clock.hidden += span;
  }
  g_clock.next_due = p.next_event < events.size() ? p.event_ticks[p.next_event]
                                                  : std::numeric_limits<Ticks>::max();
}

inline void apply_due_events() {
  if (g_clock.next_due <= g_clock.now) apply_events_due();
}

[[noreturn]] void end_run() {
  throw ScriptEnd{};
}

// Every platform call starts here: a run whose script has ended goes no further, then the
// clock moves and whatever input has come due is taken in before the call answers.
inline void enter_call(Ticks cost) {
  if (g_clock.ended) end_run();
  g_clock.now += cost;
  apply_due_events();
}

}  // namespace

// ---- The script's own controls ------------------------------------------------------------

void reset_script_platform(const Script& script) {
  ScriptPlatform& p = platform();
  p = ScriptPlatform{};
  p.script = script;
  for (const ScriptEvent& event : script.events) p.event_ticks.push_back(to_ticks(event.time));
  g_clock = ScriptClock{};
  g_clock.quantum = std::max<Ticks>(1, to_ticks(script.settings.quantum));
  g_clock.frame_time = std::max<Ticks>(0, to_ticks(script.settings.frame_time));
  g_clock.origin = script.settings.clock_origin;
  // A run starts with the window in front; the pointer is away until the script moves it.
  p.input.gain_focus();
  reset_pages(0, 0, 0);
  reset_script_sound();
  // The generator's state at the program's start, so that a run never depends on the runs
  // before it.
  set_random_state(kStartRandomState);
  // Events at time 0 are already in force when the program makes its first call.
  apply_events_due();
}

double script_time() {
  return static_cast<double>(g_clock.now) / kTicksPerSecond;
}

double script_hidden_time() {
  return static_cast<double>(g_clock.hidden) / kTicksPerSecond;
}

void set_flip_hook(std::function<void()> hook) {
  platform().flip_hook = std::move(hook);
}

void set_poll_hook(std::function<void(ScriptPoll poll, int code)> hook) {
  platform().poll_hook = std::move(hook);
}

void script_key(int code, bool down) {
  ScriptPlatform& p = platform();
  if (code < 0 || code > 127) return;
  if (!down) return p.input.release_key(code);
  // The script names keys by their scan codes, one key a code.
  if (p.input.press_key(code, code)) note_script_key(code, true, false);
}

void script_type(char c) {
  platform().input.type_character(static_cast<unsigned char>(c));
}

void script_mouse_move(int x, int y) {
  platform().input.move_pointer(x, y);
}

void script_button(int bit, bool down) {
  ScriptPlatform& p = platform();
  if (bit < 0 || bit > 2) return;
  if (down) {
    p.input.press_button(1 << bit);
  } else {
    p.input.release_button(1 << bit);
  }
}

void script_leave() {
  platform().input.pointer_left();
}

void script_focus(bool focused) {
  ScriptPlatform& p = platform();
  if (focused) {
    p.input.gain_focus();
  } else {
    p.input.lose_focus();
  }
}

void script_close() {
  platform().input.request_close();
}

bool script_fullscreen() {
  return platform().fullscreen;
}
int64_t script_sleep_calls() {
  return platform().sleep_calls;
}
int64_t script_slept_ms() {
  return platform().slept_ms;
}

// ---- The platform contract ----------------------------------------------------------------

bool open_screen(int width, int height, int /*depth*/, int pages, int fullscreen) {
  probe_screen_opening();
  enter_call(g_clock.quantum);
  reset_pages(width, height, pages);
  ScriptPlatform& p = platform();
  p.fullscreen = fullscreen != 0;
  PicturePlace place;
  place.width = page_width();
  place.height = page_height();
  place.picture_w = page_width();
  place.picture_h = page_height();
  place.fullscreen = p.fullscreen;
  p.input.place_picture(place);
  return probe_screen_opened(true);
}

void set_pages(int work, int visible) {
  ScriptPlatform& p = platform();
  if (g_clock.ended) throw ScriptEnd{};
  select_pages(work, visible);
  g_clock.now += g_clock.frame_time;
  apply_due_events();
  if (p.flip_hook) p.flip_hook();
  probe_pages_set(work, visible);
}

int key_held(int code) {
  enter_call(g_clock.quantum);
  if (platform().poll_hook) platform().poll_hook(ScriptPoll::kKey, code);
  return probe_key_held(code, platform().input.key_held(code));
}

std::string read_key() {
  enter_call(g_clock.quantum);
  return platform().input.read_key();
}

MouseState read_mouse() {
  enter_call(g_clock.quantum);
  if (platform().poll_hook) platform().poll_hook(ScriptPoll::kMouse, 0);
  return platform().input.read_mouse();
}

double read_clock() {
  enter_call(g_clock.quantum);
  return probe_clock_read(g_clock.origin +
                          static_cast<double>(g_clock.now - g_clock.hidden) / kTicksPerSecond);
}

void sleep_ms(int milliseconds) {
  ScriptPlatform& p = platform();
  const int slept = std::max(0, milliseconds);
  enter_call(g_clock.quantum + static_cast<Ticks>(slept) * 1'000'000);
  ++p.sleep_calls;
  p.slept_ms += slept;
}

void exit_program(int status) {
  throw ProgramExit{status};
}
