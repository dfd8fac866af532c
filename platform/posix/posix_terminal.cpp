#include "platform/posix/posix_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/posix/terminal_guard.h"
#include "platform/posix/window_size.h"

namespace z27::posix {

namespace {

long long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The time left until deadline (negative deadline: no limit).
int Remaining(long long deadline) {
  if (deadline < 0) return -1;
  return static_cast<int>(std::max(0LL, deadline - NowMs()));
}

}  // namespace

PosixTerminal::PosixTerminal(int inputFd, int outputFd, int ownedFd)
    : inputFd_(inputFd), outputFd_(outputFd), ownedFd_(ownedFd), rawMode_(outputFd) {}

PosixTerminal::~PosixTerminal() {
  if (raw_) LeaveRawMode();
  if (ownedFd_ >= 0) {
    close(ownedFd_);
    if (guarded_) GuardTerminal(-1);
  }
}

bool PosixTerminal::Write(std::string_view bytes) {
  bool written;
  if (keypadPending_) {
    // Keypad-transmit mode goes out with the first bytes in raw mode, so that the first
    // frame stays one write.
    keypadPending_ = false;
    std::string joined = keypadTransmit_;
    joined += bytes;
    written = WriteAll(joined);
  } else {
    written = WriteAll(bytes);
  }
  // The first frame is out: the rest of the start can follow.
  InstallHeldSignalHandlers();
  return written;
}

bool PosixTerminal::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(outputFd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{outputFd_, POLLOUT, 0};
      poll(&p, 1, 100);
      continue;
    }
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

TerminalSize PosixTerminal::Size() { return WindowSizeOf(outputFd_, untoldSize_); }

bool PosixTerminal::TakeResized() { return TakeWindowResized(); }

bool PosixTerminal::TakeResumed() { return posix::TakeResumed(); }

void PosixTerminal::SetKeypadStrings(std::string keypadTransmit, std::string keypadLocal) {
  keypadTransmit_ = std::move(keypadTransmit);
  keypadLocal_ = std::move(keypadLocal);
  if (guarded_) SetResumeBytes(keypadTransmit_);
}

int PosixTerminal::ReadByte(int timeoutMs) {
  if (!kept_.empty()) {
    int byte = kept_.front();
    kept_.pop_front();
    return byte;
  }
  return ReadFromDevice(timeoutMs);
}

int PosixTerminal::ReadFromDevice(int timeoutMs) {
  long long deadline = timeoutMs < 0 ? -1 : NowMs() + timeoutMs;
  for (;;) {
    pollfd p{inputFd_, POLLIN, 0};
    int ready = poll(&p, 1, Remaining(deadline));
    if (ready < 0 && errno == EINTR) {
      // A resize while the program waits for a key without limit: let it draw again.
      if (deadline < 0) return kTimedOut;
      continue;
    }
    if (ready < 0) return kGone;
    if (ready == 0) return kTimedOut;
    if (p.revents & POLLNVAL) return kGone;
    unsigned char byte = 0;
    ssize_t n = read(inputFd_, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return kGone;  // end of input, EIO after a hang-up, or another read error
  }
}

void PosixTerminal::EnterRawMode() {
  if (!rawMode_.Known()) return;
  rawMode_.Enter();
  raw_ = true;
  if (guarded_) GuardRawMode(&rawMode_.Raw());
  keypadPending_ = !keypadTransmit_.empty();
  KeepTypedAhead();
}

void PosixTerminal::LeaveRawMode() {
  if (!rawMode_.Known()) return;
  if (guarded_) GuardRawMode(nullptr);
  // Nothing written in raw mode: keypad-transmit mode was never switched on.
  if (raw_ && !keypadPending_ && !keypadLocal_.empty()) Write(keypadLocal_);
  keypadPending_ = false;
  rawMode_.Leave();
  raw_ = false;
}

// Keys typed before raw mode was set: in cooked input a CR became an LF, which raw mode
// would read as Ctrl-Enter.
void PosixTerminal::KeepTypedAhead() {
  bool translated = rawMode_.StartModeTurnsCrIntoLf();
  for (int byte; (byte = ReadFromDevice(0)) >= 0;) {
    kept_.push_back(translated && byte == '\n' ? '\r' : static_cast<unsigned char>(byte));
  }
}

namespace {

// Reads the answer to CSI 6n, ESC [ row ; column R, from bytes fed one at a time.
class PositionAnswer {
 public:
  enum Step { Taken, Rejected, Complete };
  // Rejected: the bytes taken so far (Pending()) and this one are no part of an answer.
  Step Feed(unsigned char byte) {
    if (Accepts(byte)) {
      pending_.push_back(static_cast<char>(byte));
      return byte == 'R' ? Complete : Taken;
    }
    return Rejected;
  }
  const std::string& Pending() const { return pending_; }
  void Reset() { pending_.clear(); }
  // REQUIRES: Feed gave Complete. The answer is then ESC [ digits ; digits R, with no
  // more digits than an int holds; it is read here by hand, since a scanf would bring
  // the C library's whole scanning and number parsing into the program.
  TerminalPosition Position() const {
    TerminalPosition position{0, 0};
    int* number = &position.row;
    for (size_t i = 2; pending_[i] != 'R'; ++i) {
      if (pending_[i] == ';') {
        number = &position.column;
      } else {
        *number = *number * 10 + (pending_[i] - '0');
      }
    }
    return position;
  }

 private:
  bool Accepts(unsigned char byte) const {
    size_t n = pending_.size();
    if (n == 0) return byte == 0x1b;
    if (n == 1) return byte == '[';
    bool digit = byte >= '0' && byte <= '9';
    bool afterDigit = pending_.back() >= '0' && pending_.back() <= '9';
    bool semicolonSeen = pending_.find(';') != std::string::npos;
    if (digit) return n < 12;
    if (byte == ';') return afterDigit && !semicolonSeen;
    if (byte == 'R') return afterDigit && semicolonSeen;
    return false;
  }
  std::string pending_;
};

}  // namespace

std::optional<TerminalPosition> PosixTerminal::QueryCursorPosition(int timeoutMs) {
  if (!Write("\x1b[6n")) return std::nullopt;
  long long deadline = NowMs() + std::max(0, timeoutMs);
  PositionAnswer answer;
  for (;;) {
    int byte = ReadFromDevice(Remaining(deadline));
    if (byte < 0) break;
    auto step = answer.Feed(static_cast<unsigned char>(byte));
    if (step == PositionAnswer::Complete) return answer.Position();
    if (step == PositionAnswer::Rejected) {
      // A typed key, not the answer: kept, in order, for the answer input.
      for (char c : answer.Pending()) kept_.push_back(static_cast<unsigned char>(c));
      answer.Reset();
      if (answer.Feed(static_cast<unsigned char>(byte)) == PositionAnswer::Rejected) {
        kept_.push_back(static_cast<unsigned char>(byte));
      }
    }
  }
  for (char c : answer.Pending()) kept_.push_back(static_cast<unsigned char>(c));
  return std::nullopt;
}

std::unique_ptr<PosixTerminal> OpenProgramTerminal(bool inputIsTerminal, bool outputIsTerminal) {
  if (!inputIsTerminal && !outputIsTerminal) return nullptr;
  std::unique_ptr<PosixTerminal> terminal;
  if (inputIsTerminal && outputIsTerminal) {
    terminal = std::make_unique<PosixTerminal>(STDIN_FILENO, STDOUT_FILENO, -1);
  } else {
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
      terminal = std::make_unique<PosixTerminal>(fd, fd, fd);
    } else {
      // No controlling terminal to open: the one terminal there is serves both ways.
      int only = inputIsTerminal ? STDIN_FILENO : STDOUT_FILENO;
      terminal = std::make_unique<PosixTerminal>(only, only, -1);
    }
  }
  GuardTerminal(terminal->OutputFd(), terminal->rawMode_.StartMode());
  terminal->guarded_ = true;
  return terminal;
}

}  // namespace z27::posix
