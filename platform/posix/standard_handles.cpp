#include "platform/posix/standard_handles.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace z27::posix {

void OpenClosedStandardHandles() {
  // One look at all three: poll marks a descriptor that is not open with POLLNVAL.
  pollfd handles[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  bool polled = poll(handles, 3, 0) >= 0;
  for (int fd = 0; fd <= 2; ++fd) {
    bool closed =
        polled ? (handles[fd].revents & POLLNVAL) != 0 : fcntl(fd, F_GETFD) == -1 && errno == EBADF;
    if (!closed) continue;
    int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened < 0 || opened == fd) continue;  // the lowest free descriptor: fd itself
    dup2(opened, fd);
    close(opened);
  }
}

}  // namespace z27::posix
