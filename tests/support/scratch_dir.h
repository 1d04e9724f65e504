// A directory of a test's own for the files it writes: made fresh under the system's temporary
// directory with a name no other test or process can take (the test's name and a unique
// ending), and removed with the object, unless the test has failed or ZORBLAX_KEEP_SCRATCH is
// set: then it is kept and its path printed, for a look at what the test saw.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

class ScratchDir {
 public:
  explicit ScratchDir(std::string_view label = "scratch") {
    std::string name = "zorblax-" + std::string(label);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test != nullptr) name += std::string("-") + test->test_suite_name() + "." + test->name();
    for (char& c : name) {
      if (c == '/') c = '_';  // parameterised tests' names
    }
    // A random ending, tried until a directory of that name could be made (creating one that
    // exists fails, so no two tests or processes get the same).
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    std::random_device seed;
    std::mt19937_64 random((uint64_t{seed()} << 32) ^ seed());
    std::error_code error;
    for (int attempt = 0; attempt < 100; ++attempt) {
      char ending[24];
      std::snprintf(ending, sizeof ending, "-%012llx",
                    static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
      const std::filesystem::path candidate = temp / (name + ending);
      if (std::filesystem::create_directory(candidate, error)) {
        path_ = candidate;
        return;
      }
    }
    throw std::filesystem::filesystem_error("cannot make a scratch directory", temp / name, error);
  }
  ~ScratchDir() {
    if (std::getenv("ZORBLAX_KEEP_SCRATCH") != nullptr || ::testing::Test::HasFailure()) {
      std::fprintf(stderr, "scratch directory kept: %s\n", path_.string().c_str());
      return;
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of a file or folder inside, as a string for the APIs that take one.
  std::string file(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A scratch directory that is the working directory for the object's life, since the game
// opens its files relative to it.
class ScratchWorkingDir : public ScratchDir {
 public:
  explicit ScratchWorkingDir(std::string_view label = "scratch")
      : ScratchDir(label), previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path());
  }
  ~ScratchWorkingDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }
  ScratchWorkingDir(const ScratchWorkingDir&) = delete;
  ScratchWorkingDir& operator=(const ScratchWorkingDir&) = delete;

  // The working directory before this one.
  const std::filesystem::path& previous() const { return previous_; }

 private:
  std::filesystem::path previous_;
};
