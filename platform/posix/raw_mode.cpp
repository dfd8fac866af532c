#include "platform/posix/raw_mode.h"

#include <cerrno>

namespace z27::posix {

RawMode::RawMode(int fd) : fd_(fd) { known_ = tcgetattr(fd_, &start_) == 0; }

void RawMode::Enter() {
  if (!known_) return;
  termios raw = start_;
  // No break or parity handling, no CR/LF translation, no flow control keys.
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  // The renderer's bytes go out as they are: a line feed only moves down.
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // No echo, no line editing, no signal keys: Ctrl-C is a key of the answer input.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  raw_ = raw;
  Set(raw);
}

void RawMode::Leave() {
  if (known_) Set(start_);
}

void RawMode::Set(const termios& mode) {
  while (tcsetattr(fd_, TCSADRAIN, &mode) != 0 && errno == EINTR) {
  }
}

}  // namespace z27::posix
