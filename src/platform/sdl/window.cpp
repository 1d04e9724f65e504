// The real window: it shows the visible software page, magnified and letterboxed in full
// screen, and it is kept alive from inside the platform operations, because the game never
// runs an event loop and its frame loop must not wait for the display.
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/pages.h"
#include "platform/sdl/sdl_platform.h"

namespace {

struct Screen {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  bool fullscreen = false;
  Letterbox box;
  int width = 0;
  int height = 0;
  uint64_t present_period = 1;  // counter ticks between two presents
  uint64_t last_present = 0;
  uint64_t last_intake = 0;
  bool shown_once = false;
};

Screen screen;

bool start_video() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  // Ctrl+C in the terminal should end the program, not queue a request to close the window.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

std::string program_path() {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string("zorblax") : path.string();
}

void drop_window() {
  if (screen.texture) SDL_DestroyTexture(screen.texture);
  if (screen.renderer) SDL_DestroyRenderer(screen.renderer);
  if (screen.window) SDL_DestroyWindow(screen.window);
  screen.texture = nullptr;
  screen.renderer = nullptr;
  screen.window = nullptr;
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

SDL_Renderer* make_renderer(SDL_Window* window) {
  // No vsync: presenting must never hold the game's loop to the display's rate.
  if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED))
    return renderer;
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

void place_picture() {
  int area_w = screen.width;
  int area_h = screen.height;
  if (SDL_GetRendererOutputSize(screen.renderer, &area_w, &area_h) != 0) {
    area_w = screen.width;
    area_h = screen.height;
  }
  screen.box = fit_picture(area_w, area_h, screen.width, screen.height);
}

void present_visible_page() {
  const uint32_t* pixels = page_pixels(visible_page());
  if (!screen.renderer || !pixels) return;
  place_picture();
  SDL_UpdateTexture(screen.texture, nullptr, pixels, screen.width * 4);
  SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, 255);
  SDL_RenderClear(screen.renderer);
  const SDL_Rect target{screen.box.x, screen.box.y, screen.width * screen.box.scale,
                        screen.height * screen.box.scale};
  SDL_RenderCopy(screen.renderer, screen.texture, nullptr, &target);
  SDL_RenderPresent(screen.renderer);
  screen.last_present = SDL_GetPerformanceCounter();
  screen.shown_once = true;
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

bool present_due(uint64_t now) {
  return !screen.shown_once || now - screen.last_present >= screen.present_period;
}

}  // namespace

Letterbox fit_picture(int area_w, int area_h, int picture_w, int picture_h) {
  Letterbox box;
  if (picture_w > 0 && picture_h > 0) {
    const int across = area_w / picture_w;
    const int down = area_h / picture_h;
    box.scale = across < down ? across : down;
  }
  if (box.scale < 1) box.scale = 1;
  box.x = (area_w - picture_w * box.scale) / 2;
  box.y = (area_h - picture_h * box.scale) / 2;
  return box;
}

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

bool open_screen(int width, int height, int /*depth*/, int pages, int fullscreen) {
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
  if (screen.window) screen.renderer = make_renderer(screen.window);
  if (screen.renderer)
    screen.texture = SDL_CreateTexture(screen.renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!screen.texture) {
    drop_window();
    return false;
  }
  // The fourth byte of a page pixel is not an alpha: the picture is copied, never blended,
  // and magnified by repeating pixels.
  SDL_SetTextureBlendMode(screen.texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(screen.texture, SDL_ScaleModeNearest);
  screen.present_period = refresh_period(screen.window);
  pump_window_events();
  adopt_current_focus();
  present_visible_page();
  return true;
}

void set_pages(int work, int visible) {
  // A new visible page shows at the next refresh, which serve_window gives when it is due.
  select_pages(work, visible);
  serve_window();
}

void pump_window_events() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_PumpEvents();
  SDL_Event events[64];
  int count = 0;
  while ((count = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
    for (int i = 0; i < count; ++i) take_event(events[i]);
  }
  screen.last_intake = SDL_GetPerformanceCounter();
}

void serve_window() {
  if (!screen.window) return;
  const uint64_t now = SDL_GetPerformanceCounter();
  if (now - screen.last_intake >= SDL_GetPerformanceFrequency() / 1000) pump_window_events();
  if (present_due(now)) present_visible_page();
}

void close_screen() {
  drop_window();
  forget_input(true);
  if (SDL_WasInit(0)) SDL_Quit();
}

void exit_program(int status) {
  close_screen();
  std::exit(status);
}
