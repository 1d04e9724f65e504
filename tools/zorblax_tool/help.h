// The manual pages of zorblax-tool's commands: synopsis, what the command reads, its options
// and its exit status.
#pragma once

#include <string_view>

// The page of `command`, or "" for a name that is not a command.
std::string_view command_help(std::string_view command);
