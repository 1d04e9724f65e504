// The real window: it shows the visible software page, magnified and letterboxed in full
// screen, and it is kept alive from inside the platform operations, because the game never
// runs an event loop and its frame loop must not wait for the display. The picture goes
// straight into the window's own framebuffer (shared memory on X11): no GPU renderer, so
// opening a window costs no OpenGL set-up and showing a frame is a copy.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/internal/pages.h"
#include "platform/internal/probe.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/window_icon.h"

namespace {

struct Screen {
  SDL_Window* window = nullptr;
  // The window's framebuffer; null when it must be asked for again (none yet, or the window
  // changed size and SDL dropped the old one).
  SDL_Surface* surface = nullptr;
  // A framebuffer that is not 32-bit RGB gets the picture through this, converted.
  std::vector<uint32_t> staging;
  bool native_format = true;
  // The next present sends the whole framebuffer, bars included, not only the picture.
  bool whole_update = true;
  bool fullscreen = false;
  Letterbox box;
  int width = 0;
  int height = 0;
  uint64_t present_period = 1;  // counter ticks between two presents
  uint64_t intake_period = 1;   // counter ticks between two event intakes
  uint64_t last_present = 0;
  uint64_t last_intake = 0;
  bool shown_once = false;
  // The window shows the black of a new screen and the visible page is, as far as the last
  // look found, still all black. Showing it again would be a wasted refresh that holds back
  // the first real frame, so the refresh rate only counts from the first picture on.
  bool blank_shown = false;
  uint64_t last_blank_look = 0;
};

// Kept across screens: the clock counts from the program's start.
uint64_t suspended_total = 0;

Screen screen;
std::function<void()> intake_hook;
// Whether a screen has ever opened in this run, and whether a program whose first screen cannot
// open ends there.
bool screen_ever_opened = false;
bool first_screen_required = true;

// SDL's video drivers that show a player nothing: where no display can be reached SDL would
// fall back on the offscreen one and the game would run on, unseen, until killed. They are
// left out of SDL's choice, at the hint's lowest priority, so a driver named in SDL's own
// environment variable (tests use offscreen and dummy) still wins. Wayland is left out too where
// no compositor can be reached (no XDG_RUNTIME_DIR, no absolute WAYLAND_DISPLAY and no
// WAYLAND_SOCKET), so that its library does not add a complaint of its own to the game's one
// line that no window opens.
bool wayland_reachable() {
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  const char* display = std::getenv("WAYLAND_DISPLAY");
  return set("XDG_RUNTIME_DIR") || set("WAYLAND_SOCKET") ||
         (display != nullptr && display[0] == '/');
}

void choose_visible_video_drivers() {
  std::string drivers;
  const bool wayland = wayland_reachable();
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string name = SDL_GetVideoDriver(i);
    if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
    if (name == "wayland" && !wayland) continue;
    drivers += (drivers.empty() ? "" : ",") + name;
  }
  if (!drivers.empty())
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_DEFAULT);
}

bool start_video() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  choose_visible_video_drivers();
  // Ctrl+C in the terminal should end the program, not queue a request to close the window.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // SDL would back the window's framebuffer with an OpenGL texture; on a machine without a
  // GPU that is a software GL that takes a fifth of a second to start and milliseconds a
  // frame. The plain framebuffer is what a 320x240 picture wants.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  start_pads();
  return true;
}

std::string program_path() {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string("zorblax") : path.string();
}

void drop_window() {
  // The framebuffer belongs to the window and goes with it.
  if (screen.window) SDL_DestroyWindow(screen.window);
  screen.window = nullptr;
  screen.surface = nullptr;
  screen.staging.clear();
}

// One present per display refresh at most; a display that does not say its rate counts as
// 60 Hz.
uint64_t refresh_period(SDL_Window* window) {
  SDL_DisplayMode mode{};
  int rate = 60;
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    rate = mode.refresh_rate;
  return SDL_GetPerformanceFrequency() / static_cast<uint64_t>(rate);
}

bool is_page_format(uint32_t format) {
  return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

// Takes the window's current framebuffer and places the picture on it. A new framebuffer
// holds nothing yet, so the bars are blackened here once and never again at a present.
bool attach_surface() {
  screen.surface = SDL_GetWindowSurface(screen.window);
  if (!screen.surface) return false;
  const int area_w = screen.surface->w;
  const int area_h = screen.surface->h;
  screen.box = fit_picture(area_w, area_h, screen.width, screen.height);
  screen.native_format = is_page_format(screen.surface->format->format);
  if (screen.native_format) {
    screen.staging.clear();
    SDL_FillRect(screen.surface, nullptr, 0);
  } else {
    screen.staging.assign(static_cast<size_t>(area_w) * area_h, 0);
  }
  screen.whole_update = true;
  return true;
}

// The part of the framebuffer the picture covers.
SDL_Rect picture_rect() {
  const int right = std::min(screen.surface->w, screen.box.x + screen.width * screen.box.scale);
  const int bottom = std::min(screen.surface->h, screen.box.y + screen.height * screen.box.scale);
  const int left = std::max(0, screen.box.x);
  const int top = std::max(0, screen.box.y);
  return SDL_Rect{left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

void copy_page_to_surface(const uint32_t* pixels) {
  SDL_Surface* surface = screen.surface;
  const bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
  if (screen.native_format) {
    draw_picture(pixels, screen.width, screen.height, screen.box,
                 static_cast<uint32_t*>(surface->pixels), surface->w, surface->h,
                 surface->pitch / 4);
  } else {
    draw_picture(pixels, screen.width, screen.height, screen.box, screen.staging.data(), surface->w,
                 surface->h, surface->w);
    SDL_ConvertPixels(surface->w, surface->h, SDL_PIXELFORMAT_RGB888, screen.staging.data(),
                      surface->w * 4, surface->format->format, surface->pixels, surface->pitch);
  }
  if (locked) SDL_UnlockSurface(surface);
}

void present_visible_page(uint64_t now) {
  const uint32_t* pixels = page_pixels(visible_page());
  if (!screen.window || !pixels) return;
  screen.last_present = now;
  screen.shown_once = true;
  if (!screen.surface && !attach_surface()) return;
  copy_page_to_surface(pixels);
  const SDL_Rect rect = picture_rect();
  const int result = screen.whole_update ? SDL_UpdateWindowSurface(screen.window)
                                         : SDL_UpdateWindowSurfaceRects(screen.window, &rect, 1);
  // A failure means the framebuffer went stale (a resize SDL saw before we did): the next
  // refresh takes the new one.
  if (result != 0) {
    screen.surface = nullptr;
    return;
  }
  screen.whole_update = false;
}

// Window events that concern the picture rather than the input: a new size needs the new
// framebuffer, and an uncovered window needs all of it again.
void take_picture_event(const SDL_Event& event) {
  if (event.type != SDL_WINDOWEVENT || !screen.window ||
      event.window.windowID != SDL_GetWindowID(screen.window))
    return;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
      screen.surface = nullptr;
      screen.shown_once = false;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      screen.whole_update = true;
      screen.shown_once = false;
      break;
    default:
      break;
  }
}

// Task bars and window switchers show the ship without looking for the desktop entry. A window
// manager that wants it smaller halves it, which keeps the pixel art whole.
void set_window_icon(SDL_Window* window) {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(kWindowIcon), kWindowIconSize, kWindowIconSize, 32, kWindowIconSize * 4,
      SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

// A window can be born focused and under the pointer without saying so in an event; what SDL
// already knows is taken in as if it had been said.
void adopt_current_focus() {
  const uint32_t id = SDL_GetWindowID(screen.window);
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = id;
  if (SDL_GetKeyboardFocus() == screen.window) {
    event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    take_event(event);
  }
  if (SDL_GetMouseFocus() == screen.window) {
    event.window.event = SDL_WINDOWEVENT_ENTER;
    take_event(event);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = id;
    SDL_GetMouseState(&motion.motion.x, &motion.motion.y);
    take_event(motion);
  }
}

bool visible_page_is_black() {
  const uint32_t* pixels = page_pixels(visible_page());
  if (!pixels) return true;
  const size_t count = static_cast<size_t>(screen.width) * screen.height;
  for (size_t i = 0; i < count; ++i)
    if ((pixels[i] & 0xFFFFFFu) != 0) return false;
  return true;
}

// While the window shows a new screen's black, the page is looked at about once a
// millisecond (a look at a black page reads all of it) and shown as soon as it holds anything.
void serve_blank_window(uint64_t now) {
  if (now - screen.last_blank_look < screen.intake_period) return;
  screen.last_blank_look = now;
  if (visible_page_is_black()) return;
  screen.blank_shown = false;
  present_visible_page(now);
}

void take_waiting_events() {
  SDL_PumpEvents();
  SDL_Event events[64];
  int count = 0;
  while ((count = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
    for (int i = 0; i < count; ++i) {
      take_picture_event(events[i]);
      take_event(events[i]);
    }
  }
  if (intake_hook) intake_hook();
}

// While the window is minimised or hidden the game is suspended: the platform call it is in
// blocks in SDL's event wait (no frames, no polling) until the window is back. Held sounds are
// let go like any hold the game stops renewing, so they fade out; then the device pauses, and
// whatever was still sounding goes on from there on return, when the game's holds pick the
// loops up again; the music fades out at once, stands still, and fades in where it was. The time
// spent here is left out of the clock. A close request ends the wait:
// the user asked the game to end, and it is the game's to answer (the title menu does at once).
void wait_while_hidden() {
  const uint64_t begin = SDL_GetPerformanceCounter();
  const uint64_t fade_ticks = static_cast<uint64_t>(
      2 * kSoundHoldSeconds * static_cast<double>(SDL_GetPerformanceFrequency()));
  bool sound_paused = false;
  pause_music(true);
  while (window_hidden() && !close_waiting()) {
    SDL_Event event{};
    const int got = sound_paused ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, 20);
    if (got) {
      take_picture_event(event);
      take_event(event);
    }
    if (!sound_paused && SDL_GetPerformanceCounter() - begin >= fade_ticks) {
      pause_sound_device(true);
      sound_paused = true;
    }
  }
  if (sound_paused) pause_sound_device(false);
  pause_music(false);
  suspended_total += SDL_GetPerformanceCounter() - begin;
  // Back at once: the whole window again, now, and the next intake at its usual pace.
  screen.whole_update = true;
  screen.shown_once = false;
  screen.last_intake = SDL_GetPerformanceCounter();
}

}  // namespace

std::string window_title(std::string_view program_path) {
  const size_t slash = program_path.find_last_of("/\\");
  std::string_view name =
      slash == std::string_view::npos ? program_path : program_path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(name);
}

ScreenView screen_view() {
  ScreenView view;
  if (screen.window) view.window_id = SDL_GetWindowID(screen.window);
  view.fullscreen = screen.fullscreen;
  view.box = screen.box;
  view.width = screen.width;
  view.height = screen.height;
  return view;
}

namespace {

bool open_window(int width, int height, int pages, int fullscreen) {
  drop_window();
  forget_input(false);
  // The pages exist even when the window cannot be made, so drawing always has somewhere to go.
  reset_pages(width, height, pages);
  screen.width = width;
  screen.height = height;
  screen.fullscreen = fullscreen != 0;
  screen.box = Letterbox{};
  screen.shown_once = false;
  if (width <= 0 || height <= 0 || !start_video()) return false;

  const uint32_t flags = SDL_WINDOW_SHOWN | (screen.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  screen.window = SDL_CreateWindow(window_title(program_path()).c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!screen.window || !attach_surface()) {
    drop_window();
    return false;
  }
  set_window_icon(screen.window);
  screen.present_period = refresh_period(screen.window);
  screen.intake_period = std::max<uint64_t>(1, SDL_GetPerformanceFrequency() / 1000);
  pump_window_events();
  adopt_current_focus();
  present_visible_page(SDL_GetPerformanceCounter());
  screen.blank_shown = true;
  screen.last_blank_look = 0;
  return true;
}

}  // namespace

bool open_screen(int width, int height, int /*depth*/, int pages, int fullscreen) {
  probe_screen_opening();
  const bool opened = open_window(width, height, pages, fullscreen);
  if (opened) {
    screen_ever_opened = true;
  } else if (!screen_ever_opened && first_screen_required) {
    // Without a first window there is nothing to show and no keyboard to read: a program left
    // running would only spin, unseen, until it is killed.
    std::fprintf(stderr, "%s: cannot open a window: %s\n", window_title(program_path()).c_str(),
                 SDL_GetError());
    exit_program(1);
  }
  return probe_screen_opened(opened);
}

void set_first_screen_required(bool required) {
  first_screen_required = required;
}

void set_pages(int work, int visible) {
  // A new visible page shows at the next refresh, which serve_window gives when it is due.
  select_pages(work, visible);
  serve_window();
  probe_pages_set(work, visible);
}

void set_intake_hook(std::function<void()> hook) {
  intake_hook = std::move(hook);
}

void pump_window_events() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  take_waiting_events();
  screen.last_intake = SDL_GetPerformanceCounter();
}

uint64_t suspended_ticks() {
  return suspended_total;
}

void serve_window(uint64_t now) {
  if (!screen.window) return;
  if (now - screen.last_intake >= screen.intake_period) {
    take_waiting_events();
    move_pointer_by_pads(now);
    screen.last_intake = now;
    if (window_hidden() && !close_waiting()) {
      wait_while_hidden();
      now = SDL_GetPerformanceCounter();
    }
  }
  // The first page goes up at once; after it, a blank window is served on its own terms and a
  // page once a present period has passed.
  if (screen.shown_once && screen.blank_shown)
    serve_blank_window(now);
  else if (!screen.shown_once || now - screen.last_present >= screen.present_period)
    present_visible_page(now);
}

void serve_window() {
  if (screen.window) serve_window(SDL_GetPerformanceCounter());
}

void close_screen() {
  drop_window();
  forget_input(true);
  close_pads();
  close_audio();
  if (SDL_WasInit(0)) SDL_Quit();
}

void exit_program(int status) {
  close_screen();
  std::exit(status);
}
