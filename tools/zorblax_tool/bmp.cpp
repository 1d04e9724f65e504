// Placeholder until the 'bmp' command lands.
#include <cstdio>

#include "zorblax_tool/commands.h"

int run_bmp(const Args&) {
  std::fputs("zorblax-tool: 'bmp' is not built yet\n", stderr);
  return 2;
}
