// The subcommands of zorblax-tool. Each takes the arguments after its name and returns the
// tool's exit status.
#pragma once

#include <string>
#include <vector>

using Args = std::vector<std::string>;

int run_tokens(const Args& args);
int run_bmp(const Args& args);
int run_check(const Args& args);
int run_sheet(const Args& args);
int run_replay(const Args& args);
int run_playtest(const Args& args);
int run_mix(const Args& args);
