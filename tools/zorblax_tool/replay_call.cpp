// Reading a replaying command's words and its script, for 'replay' and 'mix' alike.
#include "zorblax_tool/replay_call.h"

#include <cstdio>
#include <string>

#include "platform/internal/files.h"

// Gathers the script's path and the options from the words in one pass, then reads and parses the
// script. Everything is built in locals and moved into `call` at the end, so a failed call leaves
// `call` as it was.
bool read_replay_call(const Args& args, const ReplayWords& words, ReplayCall& call) {
  std::string script_path;
  ReplayOptions options;
  bool understood = true;
  for (size_t i = 0; i < args.size() && understood; ++i) {
    // An option that comes last, without its value, matches no branch here and ends in the usage
    // line.
    if (args[i] == "--audio" && i + 1 < args.size()) {
      options.audio_path = args[++i];
    } else if (words.trace_and_shots && args[i] == "--trace" && i + 1 < args.size()) {
      options.trace_path = args[++i];
    } else if (words.trace_and_shots && args[i] == "--shot" && i + 1 < args.size()) {
      ReplayShot shot;
      if (!parse_shot(args[++i], shot)) {
        // The index has already moved on to the value, so this prints the faulty word rather than
        // "--shot".
        std::fprintf(stderr, "zorblax-tool: --shot wants T:FILE.png, not '%s'\n", args[i].c_str());
        return false;
      }
      options.shots.push_back(shot);
    } else if (script_path.empty() && !args[i].starts_with("--")) {
      script_path = args[i];
    } else {
      // A second bare word also lands here, since the script's path is already set.
      understood = false;
    }
  }
  if (!understood || script_path.empty()) {
    std::fputs(words.usage, stderr);
    return false;
  }

  std::string text;
  if (const FileRefusal refusal = read_regular_file(script_path, text);
      refusal != FileRefusal::kNone) {
    std::fprintf(stderr, "zorblax-tool: cannot read %s: %s\n", script_path.c_str(),
                 describe_file_refusal(refusal).c_str());
    return false;
  }
  Script script;
  std::string error;
  if (!parse_script(text, script, error)) {
    std::fprintf(stderr, "%s: %s\n", script_path.c_str(), error.c_str());
    return false;
  }
  call.script = std::move(script);
  // Replaces the options whole, so a caller sets its own on_flip after this call, as 'mix' does.
  call.options = std::move(options);
  return true;
}

void print_replay_problems(const ReplayResult& result) {
  for (const std::string& problem : result.problems) {
    std::fprintf(stderr, "zorblax-tool: %s\n", problem.c_str());
  }
}
