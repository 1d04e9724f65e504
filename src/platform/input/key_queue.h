// The key queue every platform keeps: typed and special keys and the close request, oldest
// first, at most 15 entries with the newest kept. The close request is the one entry that
// typing cannot push out, so a user who asked to close is never ignored however much they
// type before the title menu comes back to read it.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

class KeyQueue {
 public:
  static constexpr size_t kLength = 15;

  // Adds an entry at the back. A full queue first drops its oldest entry other than the close
  // request; a close request while one already waits adds nothing.
  void push(std::string entry);

  // Takes the oldest entry off the front; "" when empty.
  std::string pop();

  size_t size() const { return entries_.size(); }
  // Whether a close request waits to be taken.
  bool holds_close() const;
  void clear() { entries_.clear(); }

 private:
  std::deque<std::string> entries_;
};
