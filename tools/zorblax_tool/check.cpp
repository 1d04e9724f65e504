// Placeholder until the 'check' command lands.
#include <cstdio>

#include "zorblax_tool/commands.h"

int run_check(const Args&) {
  std::fputs("zorblax-tool: 'check' is not built yet\n", stderr);
  return 2;
}
