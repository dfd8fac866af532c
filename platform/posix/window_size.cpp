#include "platform/posix/window_size.h"

#include <sys/ioctl.h>

namespace z27::posix {

TerminalSize WindowSizeOf(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return TerminalSize{};
  }
  return TerminalSize{size.ws_row, size.ws_col};
}

}  // namespace z27::posix
