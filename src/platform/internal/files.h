// Opening the game's files for reading, only when they are regular files: a named pipe put in
// place of a sound would otherwise hang the game on its first read, and a directory would be
// read as a file of nonsense. Every reader of the game and its tools opens its files here, so
// each can say exactly what it found instead.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

enum class FileRefusal {
  kNone,
  kMissing,  // nothing there
  kDirectory,
  kPipe,    // a named pipe
  kDevice,  // a character or block device
  kSocket,
  kOther,       // anything else that is not a regular file
  kCannotRead,  // a regular file the system will not open (permissions, ...)
};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenedFile = std::unique_ptr<std::FILE, FileCloser>;

// Opens the host file for reading with fopen's `mode` ("rb" or "r") when it is a regular file;
// otherwise returns null at once, without waiting on a pipe's writer or reading a byte, and
// says why in `refusal` when given.
OpenedFile open_regular_file(const std::string& host_file, const char* mode,
                             FileRefusal* refusal = nullptr);

// The whole of a regular file, read as open_regular_file opens it; kNone when it was read.
FileRefusal read_regular_file(const std::string& host_file, std::string& bytes);

// "missing", "a directory, not a file", "a named pipe, not a file", ...
std::string describe_file_refusal(FileRefusal refusal);
