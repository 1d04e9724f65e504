// zorblax-tool: looks at the game's files with the game's own readers, and runs the whole game
// on the scripted platform.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "shell/content_dir.h"
#include "zorblax_tool/commands.h"
#include "zorblax_tool/help.h"

namespace {

namespace fs = std::filesystem;

using ContentOf = std::optional<std::string> (*)(const Args&);

// The content directory a command reads, which must hold data/sprites.txt before it runs;
// nullopt for a command that reads none (or whose arguments are a usage error it reports).
std::optional<std::string> no_content(const Args& /*args*/) {
  return std::nullopt;
}
std::optional<std::string> working_directory(const Args& /*args*/) {
  return ".";
}
std::optional<std::string> directory_argument(const Args& args) {
  if (args.size() > 1) return std::nullopt;
  return args.empty() ? "." : args[0];
}

struct Command {
  std::string_view name;
  int (*run)(const Args&);
  std::string_view usage;
  ContentOf content;
};

constexpr Command kCommands[] = {
    {"tokens", run_tokens, "tokens FILE              print the tokens of a data file", no_content},
    {"bmp", run_bmp, "bmp FILE                 decode a BMP frame to a PAM image on stdout",
     no_content},
    {"check", run_check, "check [DIR]              report every break of the content's limits",
     directory_argument},
    {"sheet", run_sheet, "sheet DIR OUT.png        draw every sprite set on a contact sheet",
     no_content},
    {"replay", run_replay,
     "replay SCRIPT [--trace FILE] [--shot T:FILE.png]... [--audio FILE.wav]  run the game from "
     "a timed script",
     working_directory},
    {"mix", run_mix, "mix SCRIPT [--audio FILE.wav]  replay a script and measure its sound mix",
     working_directory},
    {"playtest", run_playtest,
     "playtest [--seeds N] [--style naive|steady|skilled] [--jobs N]  measure the levels",
     working_directory},
};

void print_commands(std::FILE* out) {
  std::fputs("usage: zorblax-tool COMMAND ARGS\n", out);
  for (const Command& command : kCommands) {
    std::fprintf(out, "  %.*s\n", static_cast<int>(command.usage.size()), command.usage.data());
  }
  std::fputs("zorblax-tool help COMMAND (or COMMAND --help) describes a command\n", out);
}

int print_usage() {
  print_commands(stderr);
  return 2;
}

const Command* find_command(std::string_view name) {
  for (const Command& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

int print_help(std::string_view name) {
  const std::string_view page = command_help(name);
  if (page.empty()) {
    std::fprintf(stderr, "zorblax-tool: no command '%.*s'\n", static_cast<int>(name.size()),
                 name.data());
    return print_usage();
  }
  std::fwrite(page.data(), 1, page.size(), stdout);
  return 0;
}

// Where content can be found for the hint: beside this executable, as the game looks for it.
std::string content_hint() {
  const fs::path executable = executable_path();
  const std::string found = executable.empty() ? "" : find_content_directory(executable).string();
  return found.empty() ? "build/content, or share/zorblax of an installed game" : found;
}

// Every command that reads content refuses a directory that is not one, so that a tool started
// in the wrong place says so instead of playing or checking an empty game.
bool holds_content(const Command& command, const std::string& dir) {
  std::error_code error;
  if (fs::is_regular_file(fs::path(dir) / "data" / "sprites.txt", error)) return true;
  const fs::path shown = dir == "." ? fs::current_path(error) : fs::path(dir);
  const std::string how = command.content == directory_argument
                              ? "name one (zorblax-tool check DIR) or run it in one"
                              : "run it in one";
  std::fprintf(stderr,
               "zorblax-tool %.*s: %s is not a content directory (no data/sprites.txt there); "
               "%s, such as %s\n",
               static_cast<int>(command.name.size()), command.name.data(), shown.string().c_str(),
               how.c_str(), content_hint().c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return print_usage();
  const std::string_view name = argv[1];
  const Args args(argv + 2, argv + argc);
  if (name == "help" || name == "--help") {
    if (args.empty()) {
      print_commands(stdout);
      return 0;
    }
    return args.size() == 1 ? print_help(args[0]) : print_usage();
  }
  const Command* command = find_command(name);
  if (command == nullptr) {
    std::fprintf(stderr, "zorblax-tool: unknown command '%s'\n", argv[1]);
    return print_usage();
  }
  for (const std::string& arg : args) {
    if (arg == "--help") return print_help(command->name);
  }
  const std::optional<std::string> content = command->content(args);
  if (content && !holds_content(*command, *content)) return 2;
  return command->run(args);
}
