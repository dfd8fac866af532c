#include "platform/posix/posix_system.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/posix/terminal_guard.h"

namespace z27::posix {
namespace {

// How long one wait for a descriptor that is not ready (one opened non-blocking) lasts
// before the operation is tried again.
constexpr int kReadyWaitMs = 100;

void WaitUntilReady(int fd, short events) {
  pollfd p{fd, events, 0};
  poll(&p, 1, kReadyWaitMs);
}

}  // namespace

bool IsTerminal(int fd) { return isatty(fd) == 1; }

namespace {

constexpr unsigned char kBreakByte = 0x03;
constexpr unsigned char kLineFeed = '\n';

// Whether the terminal fd, in `mode`, echoes what is typed onto outputFd: the same
// terminal.
bool EchoesOnto(int fd, const termios& mode, int outputFd) {
  struct stat input, output;
  return (mode.c_lflag & ECHO) != 0 && isatty(outputFd) == 1 && fstat(fd, &input) == 0 &&
         fstat(outputFd, &output) == 0 && input.st_rdev == output.st_rdev;
}

// The next byte of the pipe fd without taking it: tee copies it into a pipe of its own.
bool PeekPipe(int fd, unsigned char& byte) {
#if defined(__linux__)
  int probe[2];
  if (pipe(probe) != 0) return false;
  bool seen = tee(fd, probe[1], 1, SPLICE_F_NONBLOCK) == 1 && read(probe[0], &byte, 1) == 1;
  close(probe[0]);
  close(probe[1]);
  return seen;
#else
  (void)fd;
  (void)byte;
  return false;
#endif
}

}  // namespace

StandardInputBytes::StandardInputBytes(int fd, int outputFd, StandardOutputSink* output)
    : fd_(fd), output_(output) {
  termios mode{};
  teletype_ = tcgetattr(fd, &mode) == 0;  // isatty's own question
  echoed_ = teletype_ && EchoesOnto(fd, mode, outputFd);
}

StandardOutputSink::StandardOutputSink(int fd) : fd_(fd), teletype_(isatty(fd) == 1) {}

StandardOutputSink::~StandardOutputSink() {
  if (teletype_ && lineOpen_) queue_.append(LineEnd());
  Flush();
}

void StandardOutputSink::Write(std::string_view bytes) {
  if (bytes.empty()) return;
  lineOpen_ = bytes.back() != '\n';
  queue_.append(bytes);
  if (queue_.size() >= kQueueLimit) Flush();
}

void StandardOutputSink::Flush() {
  std::string_view rest = queue_;
  while (!rest.empty()) {
    ssize_t n = write(fd_, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      WaitUntilReady(fd_, POLLOUT);
      continue;
    }
    if (n <= 0) break;  // a closed pipe, a full disk: the output is lost, the run goes on
    rest.remove_prefix(static_cast<size_t>(n));
  }
  queue_.clear();
}

std::optional<uint8_t> StandardInputBytes::ReadByte() {
  if (teletype_ && !WaitForInputOrBreak(fd_)) return kBreakByte;
  for (;;) {
    unsigned char byte = 0;
    ssize_t n = read(fd_, &byte, 1);
    if (n == 1 && byte == kLineFeed && echoed_ && output_) output_->LineEndedByEcho();
    if (n == 1) return byte;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      WaitUntilReady(fd_, POLLIN);
      continue;
    }
    return std::nullopt;
  }
}

bool StandardInputBytes::TakeWaitingLineFeed() {
  struct stat info;
  if (fstat(fd_, &info) != 0) return false;
  unsigned char byte = 0;
  if (S_ISREG(info.st_mode)) {
    off_t at = lseek(fd_, 0, SEEK_CUR);
    if (at < 0 || pread(fd_, &byte, 1, at) != 1 || byte != kLineFeed) return false;
    return lseek(fd_, at + 1, SEEK_SET) == at + 1;
  }
  bool waiting = false;
  if (S_ISFIFO(info.st_mode)) {
    waiting = PeekPipe(fd_, byte);
  } else if (S_ISSOCK(info.st_mode)) {
    waiting = recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 1;
  }
  if (!waiting || byte != kLineFeed) return false;
  while (read(fd_, &byte, 1) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace z27::posix
