// A gamepad made of SDL's virtual joystick, with a game controller mapping of its own, so the
// platform's pad handling can be driven without a pad on the machine.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/sdl/sdl_platform.h"

class VirtualPad {
 public:
  // Plugs the pad in; the platform opens it at its next event intake. Each change is taken in
  // at once, or with `pumps` false (a pad worked from inside the platform's own intake) at the
  // next intake.
  explicit VirtualPad(bool pumps = true) : pumps_(pumps) {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                                SDL_CONTROLLER_AXIS_MAX, kButtons, 0);
    if (index < 0) return;
    // Button k and axis k of the joystick are the controller's button and axis k.
    char guid[33];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
    const std::string mapping =
        std::string(guid) +
        ",Zorblax test pad,a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,start:b6,leftstick:b7,"
        "rightstick:b8,leftshoulder:b9,rightshoulder:b10,dpup:b11,dpdown:b12,dpleft:b13,"
        "dpright:b14,leftx:a0,lefty:a1,rightx:a2,righty:a3,lefttrigger:a4,righttrigger:a5";
    if (SDL_GameControllerAddMapping(mapping.c_str()) < 0) return;
    joystick_ = SDL_JoystickOpen(index);
    if (!joystick_) return;
    id_ = SDL_JoystickInstanceID(joystick_);
    axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
  }
  ~VirtualPad() { unplug(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  bool plugged() const { return joystick_ != nullptr; }

  void button(SDL_GameControllerButton which, bool down) {
    if (joystick_) SDL_JoystickSetVirtualButton(joystick_, which, down ? 1 : 0);
    take_in();
  }
  // A value as the controller reports it: -32768 to 32767 for a stick, 0 to 32767 for a
  // trigger, whose joystick axis spans the whole range from rest to pulled.
  void axis(SDL_GameControllerAxis which, int value) {
    const bool trigger =
        which == SDL_CONTROLLER_AXIS_TRIGGERLEFT || which == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    if (trigger) value = value * 2 - 32768;
    if (value > 32767) value = 32767;
    if (joystick_) SDL_JoystickSetVirtualAxis(joystick_, which, static_cast<Sint16>(value));
    take_in();
  }
  // Pulls the pad out as a player would, whatever is held on it.
  void unplug() {
    if (!joystick_) return;
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id_) SDL_JoystickDetachVirtual(i);
    }
    take_in();
  }

 private:
  void take_in() {
    if (pumps_) pump_window_events();
  }

  bool pumps_ = true;
  static constexpr int kButtons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
  SDL_Joystick* joystick_ = nullptr;
  SDL_JoystickID id_ = -1;
};
