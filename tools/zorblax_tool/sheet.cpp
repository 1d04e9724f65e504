// Placeholder until the 'sheet' command lands.
#include <cstdio>

#include "zorblax_tool/commands.h"

int run_sheet(const Args&) {
  std::fputs("zorblax-tool: 'sheet' is not built yet\n", stderr);
  return 2;
}
