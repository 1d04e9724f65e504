// Placeholder until the 'replay' command lands.
#include <cstdio>

#include "zorblax_tool/commands.h"

int run_replay(const Args&) {
  std::fputs("zorblax-tool: 'replay' is not built yet\n", stderr);
  return 2;
}
