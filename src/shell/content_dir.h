// Where the game finds its data and art. It reads them from the working directory; a player who
// starts an installed game from a desktop menu or another directory gets the installed content.
#pragma once

#include <filesystem>

// The content directory the game should run from: "" when the working directory already holds
// the sprite list, otherwise the first of the directory beside the executable, the share
// directory beside its bin directory and the configured install directory that holds one.
std::filesystem::path find_content_directory(const std::filesystem::path& executable);

// The running program's own file; empty when the system does not say.
std::filesystem::path executable_path();

// Changes into find_content_directory's answer, if there is one.
void enter_content_directory();
