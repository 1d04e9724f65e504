// Finding the content directory for a game started from outside it. The game itself only ever
// names files relative to the working directory, so the choice is made once, before start-up.
#include "shell/content_dir.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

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

fs::path find_content_directory(const fs::path& executable) {
  if (holds_sprite_list(".")) return "";
  const fs::path bin = executable.parent_path();
  const fs::path candidates[] = {
      bin / "content",
      bin.parent_path() / "share" / "zorblax",
      fs::path(ZORBLAX_INSTALLED_CONTENT),
  };
  for (const fs::path& dir : candidates) {
    if (!dir.empty() && holds_sprite_list(dir)) return dir;
  }
  return "";
}

// The running program's own file: Linux names it in /proc, Windows through the module handle
// (as a wide string, so a folder name in any script works).
fs::path executable_path() {
#ifdef _WIN32
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) return fs::path(path.substr(0, length));
    path.resize(path.size() * 2);
  }
#else
  std::error_code error;
  const fs::path path = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : path;
#endif
}

void enter_content_directory() {
  const fs::path executable = executable_path();
  if (executable.empty()) return;
  const fs::path dir = find_content_directory(executable);
  std::error_code error;
  if (!dir.empty()) fs::current_path(dir, error);
}
