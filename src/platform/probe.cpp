/*
 * Keeps one shared pointer, not a copy, so the probe must outlive its use.
 */
#include "platform/internal/probe.h"

namespace probe_detail {
const PlatformProbe* current = nullptr;
}

void set_platform_probe(const PlatformProbe* probe) {
  probe_detail::current = probe;
}
