// One rule for what the key queue keeps, shared by every platform so that they all lose the
// same keys and never the close request.
#include "platform/input/key_queue.h"

#include <algorithm>
#include <utility>

#include "platform/platform.h"

void KeyQueue::push(std::string entry) {
  const auto is_close = [](const std::string& e) { return e == kCloseRequest; };
  const bool close_waits = std::any_of(entries_.begin(), entries_.end(), is_close);
  if (is_close(entry) && close_waits) return;
  if (entries_.size() >= kLength) {
    const auto oldest = std::find_if_not(entries_.begin(), entries_.end(), is_close);
    if (oldest != entries_.end()) entries_.erase(oldest);
  }
  entries_.push_back(std::move(entry));
}

std::string KeyQueue::pop() {
  if (entries_.empty()) return {};
  std::string entry = std::move(entries_.front());
  entries_.pop_front();
  return entry;
}

bool KeyQueue::holds_close() const {
  return std::find(entries_.begin(), entries_.end(), kCloseRequest) != entries_.end();
}
