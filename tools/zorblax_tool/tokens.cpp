// Placeholder until the 'tokens' command lands.
#include <cstdio>

#include "zorblax_tool/commands.h"

int run_tokens(const Args&) {
  std::fputs("zorblax-tool: 'tokens' is not built yet\n", stderr);
  return 2;
}
