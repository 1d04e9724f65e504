// Finding the content directory for a game started from outside it. The game itself only ever
// names files relative to the working directory, so the choice is made once, before start-up.
#include "shell/content_dir.h"

#include <filesystem>
#include <system_error>

#ifndef ZORBLAX_INSTALLED_CONTENT
#define ZORBLAX_INSTALLED_CONTENT ""
#endif

namespace {

namespace fs = std::filesystem;

bool holds_sprite_list(const fs::path& dir) {
  std::error_code error;
  return fs::is_regular_file(dir / "data" / "sprites.txt", error);
}

}  // namespace

std::string find_content_directory(const std::string& executable) {
  if (holds_sprite_list(".")) return "";
  const fs::path bin = fs::path(executable).parent_path();
  const fs::path candidates[] = {
      bin / "content",
      bin.parent_path() / "share" / "zorblax",
      fs::path(ZORBLAX_INSTALLED_CONTENT),
  };
  for (const fs::path& dir : candidates) {
    if (!dir.empty() && holds_sprite_list(dir)) return dir.string();
  }
  return "";
}

void enter_content_directory() {
  std::error_code error;
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (error) return;
  const std::string dir = find_content_directory(executable.string());
  if (!dir.empty()) fs::current_path(dir, error);
}
