// zorblax-tool: looks at the game's files with the game's own readers, and runs the whole game
// on the scripted platform.
#include <cstdio>
#include <string_view>

#include "zorblax_tool/commands.h"

namespace {

// A subcommand is both reachable and listed through its row in the table: main matches the name
// exactly, and print_usage prints the usage text as it stands.
struct Command {
  std::string_view name;
  int (*run)(const Args&);
  std::string_view usage;
};

constexpr Command kCommands[] = {
    {"tokens", run_tokens, "tokens FILE              print the tokens of a data file"},
    {"bmp", run_bmp, "bmp FILE                 decode a BMP frame to a PAM image on stdout"},
    {"check", run_check, "check [DIR]              report every break of the content's limits"},
    {"sheet", run_sheet, "sheet DIR OUT.png        draw every sprite set on a contact sheet"},
    {"replay", run_replay,
     "replay SCRIPT [--trace FILE] [--shot T:FILE.png]... [--audio FILE.wav]  run the game from "
     "a timed script"},
    {"playtest", run_playtest,
     "playtest [--seeds N] [--style naive|steady|skilled] [--jobs N]  measure the levels"},
};

int print_usage() {
  std::fputs("usage: zorblax-tool COMMAND ARGS\n", stderr);
  for (const Command& command : kCommands) {
    // A string_view carries a length instead of promising a terminator, so the precision bounds
    // the print; printf takes that precision as an int.
    std::fprintf(stderr, "  %.*s\n", static_cast<int>(command.usage.size()), command.usage.data());
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Keeps argv[1] and the range from argv + 2 valid below.
  if (argc < 2) return print_usage();
  const std::string_view name = argv[1];
  for (const Command& command : kCommands) {
    // Drops the program and subcommand names: "zorblax-tool sheet art out.png" has argc 4 and
    // passes two arguments, while argc 2 passes an empty list.
    if (command.name == name) return command.run(Args(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "zorblax-tool: unknown command '%s'\n", argv[1]);
  return print_usage();
}
