/*
 * Exercises PosixFileSystem against the real file system, plus the errno mapping by itself. The
 * fixture makes a fresh temporary directory current for each test, so the short relative names
 * used throughout resolve inside it, and the former current directory comes back afterwards. Tests
 * of the rename fallbacks hand PosixFileSystem a hook, a plain function pointer without captures,
 * so those hooks exchange data with their tests through globals. What would end or weaken the test
 * process itself, a fatal signal or giving up root, happens in a forked child, and the parent
 * judges it by the wait status and the files left behind.
 */
#include "platform/posix/posix_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace z27::posix {
namespace {

using Names = std::vector<std::string>;

// A fresh temporary directory that is the current directory for the test.
class PosixFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/z27-fs-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
  }
  void TearDown() override {
    // Removing entries needs write permission on the directory, which a test may have taken away.
    chmod(directory_.c_str(), 0755);
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
  }

  // O_EXCL makes a leftover file of the same name fail the test instead of being reused. The
  // function returns void because the ASSERT macros return from it without a value.
  static void Create(const std::string& name, const std::string& content = "x",
                     mode_t mode = 0644) {
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
    ASSERT_GE(fd, 0) << name;
    ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    close(fd);
    // The umask cuts down the mode given to open; chmod sets it exactly.
    chmod(name.c_str(), mode);
  }

  static Names Listing() {
    Names names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified. Sorting goes by bytes, so upper case comes before lower case
    // in the expected lists.
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::string Content(const std::string& name) {
    std::string text(100, '\0');
    int fd = open(name.c_str(), O_RDONLY);
    if (fd < 0) return "<none>";
    ssize_t n = read(fd, text.data(), text.size());
    close(fd);
    text.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return text;
  }

  // Runs `body` in a child process; gives the value it returns.
  static int InChild(const std::function<int()>& body) {
    pid_t child = fork();
    // _exit keeps the child from running on into the rest of the tests and the parent's exit
    // handlers. An exit status carries only 8 bits, so `body` must return 0 to 255; 201 stands for
    // a child that did not exit normally.
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 201;
  }

  // Runs `body` in a child process without the privileges of root (which would pass
  // over every permission); gives the value it returns.
  int AsUnprivileged(const std::function<int()>& body) {
    // mkdtemp creates the directory with mode 0700, which would shut out the other user that the
    // child becomes.
    chmod(directory_.c_str(), 0755);
    return InChild([&] {
      // The group has to go first: once the user id is no longer root, setgid would be refused.
      // 200 reports that the change failed; a run that is not root keeps its own user.
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 200;
      return body();
    });
  }

  static FileIdentity IdentityOf(PosixFileSystem& files, const char* name) {
    EntryDetails details;
    EXPECT_EQ(files.Details(name, details), FileError::None) << name;
    return details.identity.value_or(FileIdentity{});
  }

  std::string directory_;
  std::filesystem::path previous_;
};

TEST_F(PosixFileSystemTest, TheStreamDeliversEveryNameButTheDotsThenTheEnd) {
  Create("ABC.Z20");
  Create("golf.exe");
  mkdir("SUB", 0755);
  PosixFileSystem files;
  std::unique_ptr<DirectoryStream> stream;
  ASSERT_EQ(files.OpenCurrentDirectory(stream), FileError::None);
  Names names;
  std::string name;
  KindHint hint;
  std::map<std::string, KindHint> hints;
  FileError error;
  while ((error = stream->Next(name, hint)) == FileError::None) {
    // Next gives NotFound at the end of the directory, so any other error also ends the loop but
    // fails the check after it.
    names.push_back(name);
    hints[name] = hint;
  }
  EXPECT_EQ(error, FileError::NotFound);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Names{"ABC.Z20", "SUB", "golf.exe"}));
  // ext4, tmpfs and the like tell the kind in the directory; others may not.
  EXPECT_TRUE(hints["SUB"] == KindHint::Directory || hints["SUB"] == KindHint::Unknown);
  EXPECT_TRUE(hints["ABC.Z20"] == KindHint::RegularFile || hints["ABC.Z20"] == KindHint::Unknown);
}

TEST_F(PosixFileSystemTest, AGoneDirectoryCannotBeOpenedAndHasNoStamp) {
  std::filesystem::create_directory("gone");
  std::filesystem::current_path("gone");
  // An absolute path, since relative names no longer lead anywhere useful from inside the
  // directory being removed. The process still holds it as current, with a link count of 0, and
  // that count is what both calls look at.
  std::filesystem::remove(std::filesystem::path(directory_) / "gone");
  PosixFileSystem files;
  std::unique_ptr<DirectoryStream> stream;
  EXPECT_EQ(files.OpenCurrentDirectory(stream), FileError::NotFound);
  EXPECT_EQ(stream, nullptr);
  EXPECT_EQ(files.CurrentDirectoryStamp(), std::nullopt);
}

// The stamp stays while nothing changes, and moves with every change of an entry.
TEST_F(PosixFileSystemTest, TheStampMovesWithEveryChangeOfTheDirectory) {
  Create("ABC.Z27");
  PosixFileSystem files;
  std::optional<DirectoryStamp> before = files.CurrentDirectoryStamp();
  ASSERT_TRUE(before);
  EXPECT_EQ(files.CurrentDirectoryStamp(), before);
  // Run in this order, each building on the one before: the rename needs the created file, and the
  // unlink needs the renamed one.
  const std::function<void()> changes[] = {
      [] { Create("NEW.Z20"); },
      [] { rename("NEW.Z20", "new.z20"); },
      [] { unlink("new.z20"); },
  };
  for (const auto& change : changes) {
    // Whatever the clock's grain, the times of the change differ from those before.
    struct timespec past[2] = {{1, 0}, {1, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, ".", past, 0), 0);
    // Read again after utimensat, which itself moves the stamp; otherwise the comparison would
    // hold even if the change had no effect.
    before = files.CurrentDirectoryStamp();
    change();
    EXPECT_NE(files.CurrentDirectoryStamp(), before);
  }
}

// A name's identity is the entry's own, a link's too; two names of one file share it.
TEST_F(PosixFileSystemTest, IdentitiesTellTheEntries) {
  Create("FILE.Z20");
  Create("OTHER.Z20");
  link("FILE.Z20", "SAME.Z20");
  symlink("FILE.Z20", "LINK.Z20");
  PosixFileSystem files;
  EXPECT_EQ(IdentityOf(files, "FILE.Z20"), IdentityOf(files, "SAME.Z20"));
  EXPECT_NE(IdentityOf(files, "FILE.Z20"), IdentityOf(files, "OTHER.Z20"));
  EXPECT_NE(IdentityOf(files, "FILE.Z20"), IdentityOf(files, "LINK.Z20"));
}

TEST_F(PosixFileSystemTest, DetailsOfEachKind) {
  Create("FILE.Z20", "12345");
  mkdir("DIR.Z20", 0755);
  symlink("FILE.Z20", "LINK.Z20");
  symlink("DIR.Z20", "DLINK.Z20");
  symlink("NOWHERE", "DANGLE.Z20");
  symlink("LOOP.Z20", "LOOP.Z20");
  // FILE.Z20 is a regular file, so following this link fails with ENOTDIR, where DANGLE.Z20 gives
  // ENOENT and LOOP.Z20 gives ELOOP; all three count as dangling.
  symlink("FILE.Z20/INSIDE", "NOTDIR.Z20");
  mkfifo("FIFO.Z20", 0644);
  struct Case {
    const char* name;
    EntryKind kind;
  };
  const Case cases[] = {
      {"FILE.Z20", EntryKind::RegularFile},       {"DIR.Z20", EntryKind::Directory},
      {"LINK.Z20", EntryKind::LinkToRegularFile}, {"DLINK.Z20", EntryKind::Directory},
      {"DANGLE.Z20", EntryKind::Dangling},        {"LOOP.Z20", EntryKind::Dangling},
      {"NOTDIR.Z20", EntryKind::Dangling},        {"FIFO.Z20", EntryKind::Other},
  };
  PosixFileSystem files;
  for (const Case& c : cases) {
    EntryDetails details;
    ASSERT_EQ(files.Details(c.name, details), FileError::None) << c.name;
    EXPECT_EQ(details.kind, c.kind) << c.name;
  }
  EntryDetails details;
  // Here lstat itself fails. A dangling link is an existing entry and succeeds with its own kind.
  EXPECT_EQ(files.Details("NONE.Z20", details), FileError::NotFound);
}

// A link whose target is neither missing nor a loop, but cannot be examined, may hide
// any file: that is a failure, not a dangling link.
TEST_F(PosixFileSystemTest, ALinkWhoseTargetCannotBeExaminedIsAFailure) {
  symlink(std::string(300, 'A').c_str(), "LONG.Z27");  // a name longer than any may be
  PosixFileSystem files;
  EntryDetails details;
  // lstat on the link succeeds; only stat through it fails, with ENAMETOOLONG, which is not among
  // the errors that Details takes for a dangling link.
  EXPECT_EQ(files.Details("LONG.Z27", details), FileError::NameTooLong);
}

TEST_F(PosixFileSystemTest, RenameNeverReplaces) {
  Create("ABC.Z27", "active");
  Create("ABC.Z20", "inactive");
  PosixFileSystem files;
  EXPECT_EQ(files.RenameNoReplace("ABC.Z27", "ABC.Z20"), FileError::Exists);
  EXPECT_EQ(Content("ABC.Z27"), "active");
  EXPECT_EQ(Content("ABC.Z20"), "inactive");
  EXPECT_EQ(files.RenameNoReplace("NONE.Z27", "NONE.Z20"), FileError::NotFound);
  EXPECT_EQ(files.RenameNoReplace("ABC.Z20", "DEF.Z20"), FileError::None);
  EXPECT_EQ(Listing(), (Names{"ABC.Z27", "DEF.Z20"}));
  EXPECT_EQ(Content("DEF.Z20"), "inactive");
}

// The ways that RenameNoReplace passes over, as a system that refuses them would (the
// first `passedOver` of exclusive and by link), and the steps it took.
int passedOver = 0;
std::vector<RenameStep> steps;
bool PassOver(RenameStep step) {
  // Recorded before the decision, so a way that is passed over appears in `steps` too.
  steps.push_back(step);
  // With passedOver 1, Exclusive gives false and ByLink true, so the link is used; with 2 both
  // give false and the check with rename() remains. The result for BetweenLinkAndUnlink is
  // ignored.
  return !(step == RenameStep::Exclusive && passedOver >= 1) &&
         !(step == RenameStep::ByLink && passedOver >= 2);
}

TEST_F(PosixFileSystemTest, EveryWayOfRenamingRefusesAnExistingName) {
  // Indexed by passedOver. The first row needs a system and file system that support the exclusive
  // rename, since a refusal there would add the ByLink steps.
  const std::vector<RenameStep> taken[] = {
      {RenameStep::Exclusive},
      {RenameStep::Exclusive, RenameStep::ByLink, RenameStep::BetweenLinkAndUnlink},
      {RenameStep::Exclusive, RenameStep::ByLink},  // then the check and rename()
  };
  for (passedOver = 0; passedOver < 3; ++passedOver) {
    PosixFileSystem files(PassOver);
    Create("A.Z27", "a");
    Create("B.Z20", "b");
    EXPECT_EQ(files.RenameNoReplace("A.Z27", "B.Z20"), FileError::Exists) << passedOver;
    EXPECT_EQ(Content("A.Z27"), "a") << passedOver;
    EXPECT_EQ(Content("B.Z20"), "b") << passedOver;
    // Drops the steps of the refused rename above, so that only the successful one is compared.
    steps.clear();
    EXPECT_EQ(files.RenameNoReplace("A.Z27", "A.Z20"), FileError::None) << passedOver;
    EXPECT_EQ(steps, taken[passedOver]) << passedOver;
    EXPECT_EQ(Listing(), (Names{"A.Z20", "B.Z20"})) << passedOver;
    EXPECT_EQ(Content("A.Z20"), "a") << passedOver;
    EXPECT_EQ(files.RenameNoReplace("GONE.Z27", "GONE.Z20"), FileError::NotFound) << passedOver;
    // The next round creates the same names, and Create fails on an existing one.
    std::filesystem::remove("A.Z20");
    std::filesystem::remove("B.Z20");
  }
}

// A signal that ends the program, arriving between the link and the unlink, is taken
// only once the file has its new name alone.
int signalNumber = 0;
bool RaiseBetween(RenameStep step) {
  // RenameByLink has the signal blocked at this point, so raise leaves it pending and returns; it
  // is delivered when the old mask is restored, after the unlink.
  if (step == RenameStep::BetweenLinkAndUnlink) raise(signalNumber);
  return step != RenameStep::Exclusive;  // by link
}

TEST_F(PosixFileSystemTest, ASignalDuringARenameByLinkWaitsUntilTheRenameIsWhole) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    Create("A.Z27", "a");
    // Set before fork, so that the child's copy of the global holds it.
    signalNumber = signal;
    pid_t child = fork();
    // The default handling is set in the child because an ignored signal, which a process can
    // inherit, would not end it. Exit status 0 is reached only if the signal did not end the
    // child, and then the WIFSIGNALED check fails.
    if (child == 0) {
      ::signal(signal, SIG_DFL);
      PosixFileSystem files(RaiseBetween);
      files.RenameNoReplace("A.Z27", "A.Z20");
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
    EXPECT_EQ(Listing(), Names{"A.Z20"}) << signal;
    EXPECT_EQ(Content("A.Z20"), "a");
    std::filesystem::remove("A.Z20");
  }
}

TEST_F(PosixFileSystemTest, RenameInAReadOnlyDirectoryIsRefused) {
  Create("ABC.Z27");
  int result = AsUnprivileged([this] {
    // Run by an ordinary user, who owns the directory, this takes away the write permission. Run
    // as root, the child has become another user and the chmod fails, but mode 0755 already denies
    // that user writing, so the rename is refused either way.
    chmod(directory_.c_str(), 0555);
    PosixFileSystem files;
    return static_cast<int>(files.RenameNoReplace("ABC.Z27", "ABC.Z20"));
  });
  chmod(directory_.c_str(), 0755);
  // The helper's own codes 200 and 201 land here as well and fail the comparison.
  EXPECT_EQ(result, static_cast<int>(FileError::PermissionDenied));
  EXPECT_EQ(Listing(), Names{"ABC.Z27"});
}

TEST(FileErrorFromErrno, MapsTheSystemsAnswers) {
  // EINVAL and ELOOP have no case in the mapping and show its default. RenameNoReplace takes
  // EINVAL from the exclusive rename as a cue to try the next way, and so does not map it there.
  const std::pair<int, FileError> cases[] = {
      {0, FileError::None},
      {ENOENT, FileError::NotFound},
      {EEXIST, FileError::Exists},
      {ENOTEMPTY, FileError::Exists},
      {EXDEV, FileError::CrossDevice},
      {ENOTDIR, FileError::NotDirectory},
      {EACCES, FileError::PermissionDenied},
      {EPERM, FileError::PermissionDenied},
      {EROFS, FileError::PermissionDenied},
      {EBUSY, FileError::PermissionDenied},
      {EIO, FileError::IoError},
      {ENAMETOOLONG, FileError::NameTooLong},
      {ENOMEM, FileError::OutOfMemory},
      {EMFILE, FileError::TooManyOpen},
      {EINVAL, FileError::Other},
      {ELOOP, FileError::Other},
  };
  for (const auto& [error, expected] : cases) {
    EXPECT_EQ(FileErrorFromErrno(error), expected) << error;
  }
}

}  // namespace
}  // namespace z27::posix
