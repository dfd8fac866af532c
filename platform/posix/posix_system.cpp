#include "platform/posix/posix_system.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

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

StandardOutputSink::StandardOutputSink(int fd) : fd_(fd) {}

void StandardOutputSink::Write(std::string_view bytes) {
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
  for (;;) {
    unsigned char byte = 0;
    ssize_t n = read(fd_, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      WaitUntilReady(fd_, POLLIN);
      continue;
    }
    return std::nullopt;
  }
}

void PosixSystemPort::EndProcess(int exitCode) {
  if (output_ != nullptr) output_->Flush();
  std::fflush(nullptr);  // what --help and --version print through the C library
  _exit(exitCode);
}

}  // namespace z27::posix
