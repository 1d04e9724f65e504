// The browser page as the game's machine: the canvas shows the visible page, the page's events
// feed the keyboard and mouse, and the clock is the page's, without the time it spent hidden.
// The game never returns to the browser on its own, so every platform operation may yield to it
// (through Asyncify), often enough that the page keeps drawing and taking input while the game
// runs flat out.
#include <emscripten.h>

#include <cstdlib>

#include "platform/internal/clock_origin.h"
#include "platform/internal/pages.h"
#include "platform/internal/probe.h"
#include "platform/web/web_platform.h"

namespace {

// Between two yields the page can neither draw nor hear a key, so the game yields at least this
// often; each yield costs a trip through the browser's task queue, which keeps it rare enough
// not to slow the uncapped loop.
constexpr double kYieldPeriodMs = 8.0;

// The page side lives in page_glue.js; these are its doors.
// clang-format off
EM_JS(void, page_open, (int width, int height, int fullscreen, const int* suspended), {
  Module.zorblaxPage.open(width, height, fullscreen, suspended);
});
EM_JS(void, page_show, (const uint32_t* pixels), { Module.zorblaxPage.show(pixels); });
EM_JS(void, page_flipped, (), { Module.zorblaxPage.flipped(); });
EM_JS(int, page_next_event, (WebEvent* event), { return Module.zorblaxPage.nextEvent(event); });
EM_JS(double, page_now_ms, (), { return Module.zorblaxPage.now(); });
EM_JS(double, page_wall_seconds, (), { return Date.now() / 1000; });
EM_ASYNC_JS(void, page_pause, (double milliseconds), {
  await Module.zorblaxPage.pause(milliseconds);
});
EM_JS(void, page_stop, (int status), { Module.zorblaxPage.stop(status); });
// clang-format on

// A look at the page's clock costs more than most of a frame's own work, and the game asks the
// platform something a hundred times a frame; the browser blurs its clock to a tenth of a
// millisecond anyway. So a fresh look is taken every few calls (a few times a frame: with a look
// every 8 calls the play loop ran 0.47 times as fast as on the scripted platform, with one every
// 32 calls 0.54 times, and rarer looks gain nothing more), and between two looks the last one
// stands: the readings never go back, and a wait on the clock still sees it move.
constexpr unsigned kCallsPerLook = 32;

struct Page {
  double clock_start = 0;   // read_clock at the start, in seconds
  double now_at_start = 0;  // the page's clock then, in milliseconds
  double last_yield = 0;
  double last_look = 0;  // the page's clock at the last look, in milliseconds
  unsigned calls_since_look = 0;
  bool started = false;
};

Page page;

// Set by the page while it is hidden or waiting for the player to come back: then every platform
// call yields, and the yield waits for the page to be shown and answered, so a suspended game
// neither runs nor spins. The page's clock stands still meanwhile.
// Volatile: the page writes it between two of the game's calls, which no optimiser may assume away.
volatile int page_suspended = 0;

double look_at_clock() {
  page.calls_since_look = 0;
  page.last_look = page_now_ms();
  return page.last_look;
}

double page_clock() {
  if (++page.calls_since_look >= kCallsPerLook) return look_at_clock();
  return page.last_look;
}

void take_page_events() {
  WebEvent event;
  while (page_next_event(&event)) {
    take_web_event(event);
    event = WebEvent{};
  }
}

void yield_to_page(double milliseconds) {
  page_pause(milliseconds);
  page.last_yield = look_at_clock();
  take_page_events();
}

void start_page() {
  if (page.started) return;
  page.started = true;
  page.now_at_start = look_at_clock();
  page.clock_start = clock_start_reading(page_wall_seconds());
  page.last_yield = page.now_at_start;
}

// Called by every platform operation with the page's clock: the page gets its turn when one is
// due.
void serve_page(double now) {
  if (page_suspended != 0 || now - page.last_yield >= kYieldPeriodMs) yield_to_page(0);
}

void serve_page() {
  serve_page(page_clock());
}

}  // namespace

bool open_screen(int width, int height, int /*depth*/, int pages, int fullscreen) {
  probe_screen_opening();
  start_page();
  reset_pages(width, height, pages);
  page_open(page_width(), page_height(), fullscreen, const_cast<const int*>(&page_suspended));
  page_show(page_pixels(visible_page()));
  serve_page();
  return probe_screen_opened(page_count() > 0);
}

void set_pages(int work, int visible) {
  select_pages(work, visible);
  page_show(page_pixels(visible_page()));
  page_flipped();
  probe_pages_set(work, visible);
  serve_page();
}

int key_held(int code) {
  serve_page();
  return probe_key_held(code, held_key(code));
}

std::string read_key() {
  serve_page();
  return take_key_entry();
}

MouseState read_mouse() {
  serve_page();
  return take_mouse(page_width(), page_height());
}

double read_clock() {
  start_page();
  const double now = page_clock();
  serve_page(now);
  return probe_clock_read(page.clock_start + (now - page.now_at_start) / 1000.0);
}

// Sleeps in the browser's timers, so a sleeping game costs the machine nothing; the total
// follows the page's clock, not the number of timer calls (a hidden tab's timers run late).
void sleep_ms(int milliseconds) {
  const double end = page_now_ms() + (milliseconds > 0 ? milliseconds : 0);
  for (double now = page_now_ms(); now < end; now = page_now_ms()) yield_to_page(end - now);
  serve_page();
}

void exit_program(int status) {
  page_stop(status);
  // The game last left the browser through a promise; a plain sleep first lets the runtime
  // end from a clean stack.
  emscripten_sleep(0);
  std::exit(status);
}
