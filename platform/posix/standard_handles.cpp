/*
 * Probes descriptors 0 to 2 in ascending order with fcntl; only EBADF counts as closed, and a
 * failed open leaves that descriptor closed.
 */
#include "platform/posix/standard_handles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace z27::posix {

void OpenClosedStandardHandles() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened < 0 || opened == fd) continue;  // the lowest free descriptor: fd itself
    dup2(opened, fd);
    close(opened);
  }
}

}  // namespace z27::posix
