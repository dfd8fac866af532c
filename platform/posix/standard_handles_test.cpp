#include "platform/posix/standard_handles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "gtest/gtest.h"

namespace z27::posix {
namespace {

// Whether fd is open on /dev/null with the access mode given.
bool OnDevNull(int fd, int access) {
  struct stat info {
  }, null{};
  if (fstat(fd, &info) != 0 || stat("/dev/null", &null) != 0) return false;
  int flags = fcntl(fd, F_GETFL);
  return S_ISCHR(info.st_mode) && info.st_rdev == null.st_rdev && (flags & O_ACCMODE) == access;
}

// In a child process: closes the descriptors of `closed` (a bit for each of 0, 1, 2),
// opens the standard handles, and then opens a file, which must not get a standard
// descriptor. Exit code 0 when every check holds, else the number of the first failure.
int RunWithClosed(int closed) {
  pid_t pid = fork();
  if (pid == 0) {
    int keep[3];
    for (int fd = 0; fd <= 2; ++fd) keep[fd] = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    for (int fd = 0; fd <= 2; ++fd) {
      if (closed & (1 << fd)) close(fd);
    }
    OpenClosedStandardHandles();
    int failure = 0;
    for (int fd = 0; fd <= 2 && failure == 0; ++fd) {
      struct stat was {
      }, now{};
      if (closed & (1 << fd)) {
        if (!OnDevNull(fd, fd == 0 ? O_RDONLY : O_WRONLY)) failure = 10 + fd;
      } else if (fstat(keep[fd], &was) != 0 || fstat(fd, &now) != 0 || was.st_ino != now.st_ino ||
                 was.st_dev != now.st_dev) {
        failure = 20 + fd;  // an open handle is left as it was
      }
    }
    int other = open("/dev/null", O_RDWR);
    if (failure == 0 && other <= 2) failure = 30;
    _exit(failure);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST(StandardHandles, EveryClosedHandleGetsDevNullAndTheOthersStay) {
  for (int closed = 0; closed < 8; ++closed) EXPECT_EQ(RunWithClosed(closed), 0) << closed;
}

}  // namespace
}  // namespace z27::posix
