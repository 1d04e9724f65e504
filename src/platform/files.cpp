// The game names its files the way its data was first written, with "\" between directories;
// this is the one place that turns such a name into a path of the host's file system, and the
// one place that opens a file for reading, only once it is known to be a regular file.
#include <algorithm>
#include <cerrno>

#include "platform/internal/files.h"
#include "platform/platform.h"

#if defined(_WIN32)
#include <filesystem>
#include <system_error>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#if !defined(_WIN32)
FileRefusal refusal_of_mode(mode_t mode) {
  if (S_ISREG(mode)) return FileRefusal::kNone;
  if (S_ISDIR(mode)) return FileRefusal::kDirectory;
  if (S_ISFIFO(mode)) return FileRefusal::kPipe;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return FileRefusal::kDevice;
  if (S_ISSOCK(mode)) return FileRefusal::kSocket;
  return FileRefusal::kOther;
}

// Opened without blocking, so a pipe with no writer answers at once, and checked on the very
// descriptor that was opened, so nothing can be swapped in between the look and the read.
OpenedFile open_checked(const std::string& host_file, const char* mode, FileRefusal& refusal) {
  const int descriptor = ::open(host_file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    refusal =
        errno == ENOENT || errno == ENOTDIR ? FileRefusal::kMissing : FileRefusal::kCannotRead;
    return nullptr;
  }
  struct stat info {};
  refusal =
      ::fstat(descriptor, &info) != 0 ? FileRefusal::kCannotRead : refusal_of_mode(info.st_mode);
  if (refusal == FileRefusal::kNone) {
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0)
      refusal = FileRefusal::kCannotRead;
  }
  if (refusal != FileRefusal::kNone) {
    ::close(descriptor);
    return nullptr;
  }
  OpenedFile file(::fdopen(descriptor, mode));
  if (!file) {
    ::close(descriptor);
    refusal = FileRefusal::kCannotRead;
  }
  return file;
}
#else
// Windows has no named pipes in its file system's paths and no devices but its reserved names,
// so a look at the path before opening it is enough there.
OpenedFile open_checked(const std::string& host_file, const char* mode, FileRefusal& refusal) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(host_file, error);
  if (!fs::exists(status)) {
    refusal = FileRefusal::kMissing;
  } else if (fs::is_directory(status)) {
    refusal = FileRefusal::kDirectory;
  } else if (fs::is_fifo(status)) {
    refusal = FileRefusal::kPipe;
  } else if (fs::is_character_file(status) || fs::is_block_file(status)) {
    refusal = FileRefusal::kDevice;
  } else if (!fs::is_regular_file(status)) {
    refusal = FileRefusal::kOther;
  } else {
    refusal = FileRefusal::kNone;
  }
  if (refusal != FileRefusal::kNone) return nullptr;
  OpenedFile file(std::fopen(host_file.c_str(), mode));
  if (!file) refusal = FileRefusal::kCannotRead;
  return file;
}
#endif

}  // namespace

// Paths stay relative, so they resolve against the working directory like the game expects.
std::string host_path(std::string_view game_path) {
  std::string path(game_path);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::FILE* open_game_file(std::string_view game_path, const char* mode) {
  return open_regular_file(host_path(game_path), mode).release();
}

OpenedFile open_regular_file(const std::string& host_file, const char* mode, FileRefusal* refusal) {
  FileRefusal why = FileRefusal::kNone;
  OpenedFile file = open_checked(host_file, mode, why);
  if (refusal != nullptr) *refusal = why;
  return file;
}

FileRefusal read_regular_file(const std::string& host_file, std::string& bytes) {
  FileRefusal refusal = FileRefusal::kNone;
  const OpenedFile file = open_regular_file(host_file, "rb", &refusal);
  if (!file) return refusal;
  std::string read;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) read.append(buffer, got);
  if (std::ferror(file.get())) return FileRefusal::kCannotRead;
  bytes = std::move(read);
  return FileRefusal::kNone;
}

std::string describe_file_refusal(FileRefusal refusal) {
  switch (refusal) {
    case FileRefusal::kNone:
      return "a readable file";
    case FileRefusal::kMissing:
      return "missing";
    case FileRefusal::kDirectory:
      return "a directory, not a file";
    case FileRefusal::kPipe:
      return "a named pipe, not a file";
    case FileRefusal::kDevice:
      return "a device, not a file";
    case FileRefusal::kSocket:
      return "a socket, not a file";
    case FileRefusal::kOther:
      return "not a regular file";
    case FileRefusal::kCannotRead:
      return "unreadable";
  }
  return "unreadable";
}
