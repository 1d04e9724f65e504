// A benchmark's view of the game through whichever platform it links: each platform reports to
// the probe at these points, and a probe may also stand in for the key and clock answers. The
// game never sets one; with none set a report costs one test of a null pointer.
#pragma once

struct PlatformProbe {
  // On entering open_screen, and on leaving it with its result.
  void (*screen_opening)() = nullptr;
  void (*screen_opened)(bool opened) = nullptr;
  // Once set_pages has set the pages.
  void (*pages_set)(int work, int visible) = nullptr;
  // Given the platform's own answer, gives the one the game gets.
  int (*key_held)(int code, int answer) = nullptr;
  double (*clock_read)(double reading) = nullptr;
};

// The probe stays the caller's; nullptr removes it.
void set_platform_probe(const PlatformProbe* probe);

namespace probe_detail {
// Only declared here; probe.cpp initialises it to nullptr, a constant. clang-tidy reads the
// declaration as a dynamic initialisation when it checks the Emscripten build.
extern const PlatformProbe* current;  // NOLINT(bugprone-dynamic-static-initializers)
}  // namespace probe_detail

inline void probe_screen_opening() {
  if (probe_detail::current && probe_detail::current->screen_opening)
    probe_detail::current->screen_opening();
}
inline bool probe_screen_opened(bool opened) {
  if (probe_detail::current && probe_detail::current->screen_opened)
    probe_detail::current->screen_opened(opened);
  return opened;
}
inline void probe_pages_set(int work, int visible) {
  if (probe_detail::current && probe_detail::current->pages_set)
    probe_detail::current->pages_set(work, visible);
}
inline int probe_key_held(int code, int answer) {
  if (probe_detail::current && probe_detail::current->key_held)
    return probe_detail::current->key_held(code, answer);
  return answer;
}
inline double probe_clock_read(double reading) {
  if (probe_detail::current && probe_detail::current->clock_read)
    return probe_detail::current->clock_read(reading);
  return reading;
}
