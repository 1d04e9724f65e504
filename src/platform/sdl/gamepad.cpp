// Gamepads, as the keyboard and the mouse they stand in for: a pad holds the same scan codes the
// keys do, queues the keys its Start and Back stand for, and in the title menu moves the system
// pointer and clicks with A. The game never learns that a pad exists.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/pad_controls.h"
#include "platform/sdl/sdl_platform.h"

namespace {

// The dead zone in SDL's units of an axis.
constexpr int kDeadZone = 8192;
static_assert(kDeadZone == kPadDeadZone * 32767.0);
constexpr double kAxisTravel = 32767.0;
// At full deflection the pointer crosses the picture's width in about a second; the speed grows
// with the square of the deflection, so a small push places it to the pixel.
constexpr double kPointerSpeed = 300.0;  // picture pixels a second
// The pointer steps at most this often (a warp is a round trip to the display server), and a
// stall of the game is not made up for by a jump.
constexpr double kPointerStepSeconds = 0.008;
constexpr double kLongestPointerStep = 0.05;
// The left stick moves the ship while the game asks for Left or Right; once it has not asked
// for this long (the title menu), the left stick points too.
constexpr double kMoveKeysQuiet = 0.25;

// What a thumb does on a pad that the game can hear, as every platform's pads have it.
using Control = PadControl;
constexpr size_t kControlCount = kPadControlCount;
constexpr const std::array<int, kControlCount>& kControlCode = kPadControlCode;

struct Pad {
  SDL_GameController* controller = nullptr;
  SDL_JoystickID id = -1;
};

struct Pads {
  std::vector<Pad> open;
  // The first pad that moves is the one that counts, until it is unplugged.
  SDL_JoystickID active = -1;
  std::array<bool, kControlCount> down{};
  // Down since a moment the game could not see (the window was away): such a control counts
  // only once it has been let go and pressed again, as a key does.
  std::array<bool, kControlCount> unseen{};
  std::array<int16_t, SDL_CONTROLLER_AXIS_MAX> axes{};
  std::array<bool, 128> held{};
  // The pointer as the pad last put it, with the fractions a slow push builds up.
  double pointer_x = 0;
  double pointer_y = 0;
  bool pointer_placed = false;
  uint64_t last_pointer_step = 0;
  uint64_t move_polls_seen = 0;
  uint64_t move_polls_changed = 0;
};

Pads pads;

bool counts(Control control) {
  return pads.down[control] && !pads.unseen[control];
}

void recount_held() {
  pads.held.fill(false);
  for (size_t c = 0; c < kControlCount; ++c)
    if (counts(static_cast<Control>(c))) pads.held[static_cast<size_t>(kControlCode[c])] = true;
}

// A control that starts to count acts as a key press does: Start and Back queue the keys they
// stand for, so the waits that read the queue hear them, and A clicks.
void press(Control control) {
  if (const std::string_view entry = pad_control_entry(control); !entry.empty())
    queue_key_entry(std::string(entry));
  if (control == kPadClickControl) latch_button_press(kPadClickBit);
}

void set_control(Control control, bool down, bool focused) {
  if (down == pads.down[control]) return;
  pads.down[control] = down;
  pads.unseen[control] = down && !focused;
  if (counts(control)) press(control);
  recount_held();
}

void release_all_controls() {
  pads.down.fill(false);
  pads.unseen.fill(false);
  pads.axes.fill(0);
  recount_held();
}

int control_of_button(uint8_t button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return kPadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return kPadRight;
    case SDL_CONTROLLER_BUTTON_A:
      return kButtonA;
    case SDL_CONTROLLER_BUTTON_X:
      return kButtonX;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return kRightShoulder;
    case SDL_CONTROLLER_BUTTON_START:
      return kButtonStart;
    case SDL_CONTROLLER_BUTTON_BACK:
      return kButtonBack;
    default:
      return -1;
  }
}

// Whether the event comes from the pad that counts, making its pad the one if none is yet and
// the event shows a hand on it.
bool from_active_pad(SDL_JoystickID id, bool moved) {
  if (pads.active == -1 && moved) pads.active = id;
  return id == pads.active;
}

void add_pad(int device_index) {
  if (!SDL_IsGameController(device_index)) return;
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
  for (const Pad& pad : pads.open)
    if (pad.id == id) return;
  if (SDL_GameController* controller = SDL_GameControllerOpen(device_index))
    pads.open.push_back(Pad{controller, id});
}

void remove_pad(SDL_JoystickID id) {
  const auto pad =
      std::find_if(pads.open.begin(), pads.open.end(), [id](const Pad& p) { return p.id == id; });
  if (pad == pads.open.end()) return;
  SDL_GameControllerClose(pad->controller);
  pads.open.erase(pad);
  // An unplugged pad never reports its releases.
  if (id == pads.active) {
    pads.active = -1;
    release_all_controls();
  }
}

void take_button(const SDL_ControllerButtonEvent& event, bool focused) {
  const bool down = event.state == SDL_PRESSED;
  if (!from_active_pad(event.which, down)) return;
  const int control = control_of_button(event.button);
  if (control >= 0) set_control(static_cast<Control>(control), down, focused);
}

void take_axis(const SDL_ControllerAxisEvent& event, bool focused) {
  if (event.axis >= SDL_CONTROLLER_AXIS_MAX) return;
  if (!from_active_pad(event.which, std::abs(event.value) > kDeadZone)) return;
  pads.axes[event.axis] = event.value;
  if (event.axis == SDL_CONTROLLER_AXIS_LEFTX) {
    set_control(kStickLeft, event.value < -kDeadZone, focused);
    set_control(kStickRight, event.value > kDeadZone, focused);
  } else if (event.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
    set_control(kRightTrigger, event.value > kDeadZone, focused);
  }
}

// Picture pixels a second that a stick's axis asks for: none inside the dead zone, then
// growing with the square of the push.
double pointer_speed(int16_t value) {
  const double push =
      (std::abs(static_cast<double>(value)) - kDeadZone) / (kAxisTravel - kDeadZone);
  if (push <= 0) return 0;
  const double speed = kPointerSpeed * std::min(1.0, push) * std::min(1.0, push);
  return value < 0 ? -speed : speed;
}

bool left_stick_points(uint64_t now) {
  const uint64_t polls = move_key_polls();
  if (polls != pads.move_polls_seen) {
    pads.move_polls_seen = polls;
    pads.move_polls_changed = now;
  }
  const double quiet = static_cast<double>(now - pads.move_polls_changed) /
                       static_cast<double>(SDL_GetPerformanceFrequency());
  return quiet >= kMoveKeysQuiet;
}

}  // namespace

void start_pads() {
  // Pads are read whether or not the window has the focus, and the focus rule is applied here,
  // the same as for the keyboard: what happens while the window is away does not count.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // A machine without pads, or without the means to read them, plays with the keyboard.
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void close_pads() {
  for (const Pad& pad : pads.open) SDL_GameControllerClose(pad.controller);
  pads = Pads{};
}

void take_pad_event(const SDL_Event& event, bool focused) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      add_pad(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      remove_pad(event.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      take_button(event.cbutton, focused);
      break;
    case SDL_CONTROLLERAXISMOTION:
      take_axis(event.caxis, focused);
      break;
    default:
      break;
  }
}

void ignore_pad_controls() {
  pads.unseen = pads.down;
  recount_held();
}

bool pad_holds(int code) {
  return code >= 0 && code < 128 && pads.held[static_cast<size_t>(code)];
}

int pad_buttons() {
  return counts(kPadClickControl) ? kPadClickBit : 0;
}

int open_pad_count() {
  return static_cast<int>(pads.open.size());
}

// The right stick always moves the pointer, the left one while the game reads no key of play;
// the D-pad keeps to its keys. The pointer stays inside the window's drawing area.
void move_pointer_by_pads(uint64_t now) {
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  const double since =
      static_cast<double>(now - pads.last_pointer_step) / static_cast<double>(frequency);
  if (since < kPointerStepSeconds) return;
  pads.last_pointer_step = now;
  const bool left_points = left_stick_points(now);
  if (pads.active == -1 || !window_focused()) return;
  double vx = pointer_speed(pads.axes[SDL_CONTROLLER_AXIS_RIGHTX]);
  double vy = pointer_speed(pads.axes[SDL_CONTROLLER_AXIS_RIGHTY]);
  if (left_points) {
    vx += pointer_speed(pads.axes[SDL_CONTROLLER_AXIS_LEFTX]);
    vy += pointer_speed(pads.axes[SDL_CONTROLLER_AXIS_LEFTY]);
  }
  if (vx == 0 && vy == 0) return;
  const ScreenView view = screen_view();
  SDL_Window* window = SDL_GetWindowFromID(view.window_id);
  if (window == nullptr) return;
  int area_w = 0;
  int area_h = 0;
  SDL_GetWindowSize(window, &area_w, &area_h);
  if (area_w <= 0 || area_h <= 0) return;

  // A real mouse that moved since takes the pointer back from the pad.
  int x = 0;
  int y = 0;
  const bool inside = window_pointer(x, y);
  if (!pads.pointer_placed || !inside || std::lround(pads.pointer_x) != x ||
      std::lround(pads.pointer_y) != y) {
    pads.pointer_x = inside ? x : area_w / 2;
    pads.pointer_y = inside ? y : area_h / 2;
  }
  const double step = std::min(since, kLongestPointerStep) * std::max(1, view.box.scale);
  pads.pointer_x = std::clamp(pads.pointer_x + vx * step, 0.0, area_w - 1.0);
  pads.pointer_y = std::clamp(pads.pointer_y + vy * step, 0.0, area_h - 1.0);
  pads.pointer_placed = true;
  const int to_x = static_cast<int>(std::lround(pads.pointer_x));
  const int to_y = static_cast<int>(std::lround(pads.pointer_y));
  if (inside && to_x == x && to_y == y) return;
  SDL_WarpMouseInWindow(window, to_x, to_y);
  point_at(to_x, to_y);
}
