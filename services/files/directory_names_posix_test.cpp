// The names of a real directory: what a whole pass teaches is used while the directory
// is unchanged, and a change by another process is seen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/posix/posix_file_system.h"
#include "services/files/directory_names.h"

namespace z27 {
namespace {

using Names = std::vector<std::string>;

class DirectoryNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/z27-names-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
  }

  static void Create(const char* name) {
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0) << name;
    close(fd);
  }

  // Whatever the clock's grain, the directory's times now differ from any pass's.
  static void Retime() {
    struct timespec times[2] = {{1, 0}, {1, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, ".", times, 0), 0);
  }

  static void Pass(FileSystem& files) {
    std::unique_ptr<DirectoryStream> stream;
    ASSERT_EQ(files.OpenCurrentDirectory(stream), FileError::None);
    std::string name;
    KindHint hint;
    while (stream->Next(name, hint) == FileError::None) {
    }
  }

  static bool Finds(DirectoryNames& names, const char* name, const Names& expected) {
    Names found;
    return names.NamesIgnoringCase(name, found) == FileError::None && found == expected;
  }

  std::string directory_;
  std::filesystem::path previous_;
};

// Lookups and the program's own renames after a whole pass read no directory: they work
// even when no file descriptor is left to open one.
TEST_F(DirectoryNamesTest, LookupsAfterAWholePassReadNoDirectory) {
  Create("abc.z27");
  Create("ABC.Z20");
  Create("Abc.z20");
  pid_t child = fork();
  if (child == 0) {
    posix::PosixFileSystem files;
    DirectoryNames names(files);
    Pass(names);
    int spare = open("/dev/null", O_RDONLY);
    struct rlimit few = {32, 32};
    if (spare < 0 || setrlimit(RLIMIT_NOFILE, &few) != 0) _exit(1);
    while (dup(spare) >= 0) {
    }
    if (!Finds(names, "ABC.Z27", {"abc.z27"})) _exit(2);
    if (names.RenameNoReplace("abc.z27", "ABC.Z26") != FileError::None) _exit(3);
    if (!Finds(names, "ABC.Z27", {}) || !Finds(names, "abc.z26", {"ABC.Z26"})) _exit(4);
    if (!Finds(names, "abc.z20", {"ABC.Z20", "Abc.z20"})) _exit(5);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(DirectoryNamesTest, AChangeByAnotherProcessIsSeen) {
  Create("ABC.Z27");
  posix::PosixFileSystem files;
  DirectoryNames names(files);
  Pass(names);
  EXPECT_TRUE(Finds(names, "ABC.Z20", {}));
  Create("abc.z20");  // as another process would
  Retime();
  EXPECT_TRUE(Finds(names, "ABC.Z20", {"abc.z20"}));
  ASSERT_EQ(rename("abc.z20", "ABC.Z20"), 0);
  Retime();
  EXPECT_TRUE(Finds(names, "abc.z20", {"ABC.Z20"}));
}

}  // namespace
}  // namespace z27
