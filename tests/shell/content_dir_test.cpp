// Where the game looks for its content when it is started outside its content directory.
#include "shell/content_dir.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A scratch tree with an installed-style layout: prefix/bin/zorblax and prefix/share/zorblax.
class ContentDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = fs::current_path();
    fs::create_directories(root_ / "prefix" / "bin");
    fs::create_directories(root_ / "elsewhere");
    fs::current_path(root_ / "elsewhere");
  }
  void TearDown() override { fs::current_path(old_dir_); }
  static void make_content(const fs::path& dir) {
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data" / "sprites.txt") << "0\n";
  }
  std::string executable() const { return (root_ / "prefix" / "bin" / "zorblax").string(); }

  fs::path old_dir_;
  ScratchDir scratch_{"content-dir"};
  const fs::path root_ = scratch_.path();
};

TEST_F(ContentDirectory, WorkingDirectoryWithContentIsKept) {
  make_content(root_ / "elsewhere");
  make_content(root_ / "prefix" / "share" / "zorblax");
  EXPECT_EQ(find_content_directory(executable()), "");
}

TEST_F(ContentDirectory, InstalledShareDirectoryIsFound) {
  make_content(root_ / "prefix" / "share" / "zorblax");
  EXPECT_EQ(fs::path(find_content_directory(executable())), root_ / "prefix" / "share" / "zorblax");
}

TEST_F(ContentDirectory, ContentBesideTheExecutableComesFirst) {
  // The build tree's layout: build/zorblax next to build/content.
  make_content(root_ / "prefix" / "bin" / "content");
  make_content(root_ / "prefix" / "share" / "zorblax");
  EXPECT_EQ(fs::path(find_content_directory(executable())), root_ / "prefix" / "bin" / "content");
}

// The running program's own file, whatever the working directory: this test's executable.
TEST_F(ContentDirectory, TheExecutableIsTheRunningProgram) {
  const fs::path executable = executable_path();
  EXPECT_TRUE(executable.is_absolute()) << executable;
  EXPECT_EQ(executable.stem(), "tests_shell");
  EXPECT_TRUE(fs::is_regular_file(executable)) << executable;
}

TEST_F(ContentDirectory, NothingFoundLeavesTheWorkingDirectory) {
  // A data directory without a sprite list is not content.
  fs::create_directories(root_ / "prefix" / "share" / "zorblax" / "data");
  EXPECT_EQ(find_content_directory(executable()), "");
}

}  // namespace
