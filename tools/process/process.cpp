// run_process on POSIX (posix_spawn and a pipe) and on Windows (CreateProcessW and a pipe).
#include "process/process.h"

#include <string>

#ifdef _WIN32
#include <windows.h>

#include <mutex>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Runs a child program to its end and returns its exit status with whatever it wrote to the pipe.
// Standard output and error share that one pipe unless a path sends either to a file, and standard
// input is the null device. The parent closes its own write end before reading, or the read would
// never see the end. It reads everything before it waits, because a child blocked on a full pipe
// would never exit. A failed start is reported as text in the output, and the Windows branch also
// has to build a quoted command line and guard inheritable handles with a lock.
extern char** environ;
#endif

#ifdef _WIN32

namespace {

// The first conversion measures and the second fills. Lengths are passed explicitly, so no
// terminator is counted, and empty text returns early because the conversion call rejects a zero
// length.
std::wstring widen(const std::string& text) {
  if (text.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// One argument quoted so the program's CommandLineToArgvW or C runtime reads it back as it
// was: backslashes count only before a quote, and every quote is escaped.
void append_quoted(std::wstring& line, const std::wstring& arg) {
  if (!line.empty()) line += L' ';
  // An empty argument must be quoted or it would vanish from the line. One without blanks or
  // quotes goes in unchanged, backslashes and all.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // One backslash before a quote becomes three: two that read back as one, and one that escapes
    // the quote. Before any other character the run is copied as it is.
    if (c == L'"')
      line.append(backslashes * 2 + 1, L'\\');
    else
      line.append(backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  // Doubled so that the closing quote is not taken as escaped: an argument ending in one backslash
  // ends in two and then the quote.
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

HANDLE open_output_file(const std::string& path) {
  // The handle must be inheritable, or the child could not write to it. An existing file is
  // emptied.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A child inherits every inheritable handle open at its start, so handles made for one child
// must not be open while another thread starts its own: a stray copy of a pipe's write end
// would keep that pipe open until the other child ended too.
std::mutex& start_lock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options) {
  ProcessResult result;
  if (argv.empty()) return result;
  // Held until the parent has closed its inheritable handles, then released before reading, so
  // that children can still run side by side.
  std::unique_lock<std::mutex> starting(start_lock());
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return result;
  // The pipe was created with both ends inheritable, but the child has no use for the read end.
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  HANDLE out = options.stdout_path.empty() ? write_end : open_output_file(options.stdout_path);
  HANDLE err = options.stderr_path.empty() ? write_end : open_output_file(options.stderr_path);
  HANDLE in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                          OPEN_EXISTING, 0, nullptr);

  std::wstring line;
  for (const std::string& arg : argv) append_quoted(line, widen(arg));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  const std::wstring dir = widen(options.dir);
  // The command line is passed as a writable buffer because CreateProcessW may change it. With no
  // application name given, the program is taken from the first argument.
  const bool started =
      out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                     dir.empty() ? nullptr : dir.c_str(), &startup, &process);
  // Fetched before the CloseHandle calls, which may overwrite it.
  const DWORD start_error = started ? 0 : GetLastError();
  // Only the child holds the pipe's write end now, so reading ends when it exits.
  CloseHandle(write_end);
  // An output without a path is the write end itself, which is already closed and must not be
  // closed twice.
  if (out != write_end && out != INVALID_HANDLE_VALUE) CloseHandle(out);
  if (err != write_end && err != INVALID_HANDLE_VALUE) CloseHandle(err);
  if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
  starting.unlock();
  if (!started) {
    result.output = "cannot start '" + argv[0] + "': error " + std::to_string(start_error) + "\n";
  } else {
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(read_end, buffer, sizeof buffer, &n, nullptr) && n > 0) {
      result.output.append(buffer, n);
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    // Codes above the int range turn negative: 0xC0000005 becomes -1073741819.
    if (GetExitCodeProcess(process.hProcess, &code)) result.status = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(read_end);
  return result;
}

#else

ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options) {
  ProcessResult result;
  if (argv.empty()) return result;
  int ends[2];
  // Close-on-exec keeps both ends out of children started by other threads, so no lock is needed
  // here. The copies made onto 1 and 2 lack the flag and survive into the child.
  if (::pipe2(ends, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  constexpr int kOutputFlags = O_WRONLY | O_CREAT | O_TRUNC;
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (options.stdout_path.empty()) {
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, options.stdout_path.c_str(), kOutputFlags, 0644);
  }
  if (options.stderr_path.empty()) {
    posix_spawn_file_actions_adddup2(&actions, ends[1], 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, options.stderr_path.c_str(), kOutputFlags, 0644);
  }
  // Actions run in the order they are added, so relative output paths are opened from the parent's
  // directory before the child changes to its own.
  if (!options.dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.dir.c_str());
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // These pointers borrow the text of argv, which outlives the spawn call; the null after them
  // marks the end of the list.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  // The spawn call returns its error number rather than setting errno, hence strerror on the
  // result.
  if (spawned != 0) {
    result.output = "cannot start '" + argv[0] + "': " + std::strerror(spawned) + "\n";
  } else {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
      // A signal arriving during the read is no end of output, so the read is tried again.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      result.output.append(buffer, static_cast<size_t>(n));
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
      result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      // A killed child has no exit code, so the status keeps its initial value and the signal is
      // told in the output.
      result.output += "'" + argv[0] + "' was killed by signal " +
                       std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) +
                       ")\n";
    }
  }
  ::close(ends[0]);
  return result;
}

#endif
