// One set of input rules for every backend: what a press holds and queues, what losing the
// focus lets go of, how a quick click survives until the next look, and where the pointer
// falls on the picture.
#include "platform/input/input_core.h"

#include <cmath>
#include <utility>

namespace {

bool is_key_code(int code) {
  return code > 0 && code < 128;
}

int clamp(int value, int low, int high) {
  return value < low ? low : value > high ? high : value;
}

}  // namespace

MouseState map_pointer(const PicturePlace& place, double x, double y, int buttons) {
  const int w = place.picture_w;
  const int h = place.picture_h;
  if (place.width <= 0 || place.height <= 0 || w <= 0 || h <= 0) return {};
  // A picture pixel covers [k, k + 1) of the scaled-down position, so the floor finds it and a
  // pointer a hair left of the picture lands on -1.
  int picture_x = static_cast<int>(std::floor((x - place.left) * w / place.width));
  int picture_y = static_cast<int>(std::floor((y - place.top) * h / place.height));
  if (place.fullscreen) {
    picture_x = clamp(picture_x, 0, w - 1);
    picture_y = clamp(picture_y, 0, h - 1);
  } else if (picture_x < 0 || picture_y < 0 || picture_x >= w || picture_y >= h) {
    return {};
  }
  return MouseState{picture_x, picture_y, buttons};
}

bool InputCore::press_key(int position, int code, std::string_view entry) {
  // A key that was already on its way when the focus went must not be held afterwards.
  if (!focused_) return false;
  const bool fresh = down_.emplace(position, code).second;
  if (fresh && is_key_code(code)) ++held_[static_cast<size_t>(code)];
  if (!entry.empty()) queue_.push(std::string(entry));
  return fresh;
}

void InputCore::release_key(int position) {
  const auto key = down_.find(position);
  if (key == down_.end()) return;
  if (is_key_code(key->second)) --held_[static_cast<size_t>(key->second)];
  down_.erase(key);
}

void InputCore::type_character(int byte) {
  if (focused_ && byte >= 1 && byte <= 127) queue_.push(std::string(1, static_cast<char>(byte)));
}

void InputCore::queue_entry(std::string entry) {
  queue_.push(std::move(entry));
}

void InputCore::request_close() {
  queue_.push(std::string(kCloseRequest));
}

void InputCore::move_pointer(double x, double y) {
  pointer_inside_ = true;
  place_pointer(x, y);
}

void InputCore::place_pointer(double x, double y) {
  pointer_x_ = x;
  pointer_y_ = y;
}

void InputCore::pointer_entered() {
  pointer_inside_ = true;
}

void InputCore::pointer_left() {
  pointer_inside_ = false;
}

void InputCore::press_button(int bit) {
  buttons_ |= bit;
  pressed_since_read_ |= bit;
}

void InputCore::release_button(int bit) {
  buttons_ &= ~bit;
}

void InputCore::latch_press(int bit) {
  pressed_since_read_ |= bit;
}

void InputCore::gain_focus() {
  focused_ = true;
}

void InputCore::lose_focus() {
  focused_ = false;
  down_.clear();
  held_.fill(0);
  buttons_ = 0;
  pressed_since_read_ = 0;
}

void InputCore::hide() {
  hidden_ = true;
}

void InputCore::show() {
  hidden_ = false;
}

void InputCore::place_picture(const PicturePlace& place) {
  place_ = place;
}

std::string InputCore::read_key() {
  return queue_.pop();
}

MouseState InputCore::read_mouse(int also_held) {
  const int buttons = buttons_ | pressed_since_read_ | also_held;
  pressed_since_read_ = 0;
  if (!focused_) return {};
  if (!place_.fullscreen && !pointer_inside_) return {};
  return map_pointer(place_, pointer_x_, pointer_y_, buttons);
}

bool InputCore::pointer(double& x, double& y) const {
  x = pointer_x_;
  y = pointer_y_;
  return pointer_inside_;
}

void InputCore::forget(bool keep_queue) {
  KeyQueue queue = std::move(queue_);
  *this = InputCore{};
  if (keep_queue) queue_ = std::move(queue);
}
