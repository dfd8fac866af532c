#include "platform/posix/terminal_keys.h"

#include <csignal>
#include <utility>

#include "platform/posix/terminal_guard.h"

namespace z27::posix {
namespace {

// At most this many bytes are dropped by one DiscardTypeAhead, so that a terminal
// that never stops sending cannot hold the program there.
constexpr int kDiscardLimit = 4096;

}  // namespace

TerminalKeys::TerminalKeys(TerminalDevice& device, const KeyDecoder& decoder,
                           std::function<void()> interruptedWait)
    : device_(device), decoder_(decoder), interruptedWait_(std::move(interruptedWait)) {}

PcKey TerminalKeys::ReadKey() {
  if (buffer_.empty()) ReadInto(-1);
  for (;;) {
    bool more = buffer_.size() < KeyDecoder::kMaxSequence;
    auto decoded = decoder_.Decode(buffer_, more);
    if (!decoded && !ReadInto(kSequenceTimeoutMs)) decoded = decoder_.Decode(buffer_, false);
    if (decoded) {
      buffer_.erase(0, decoded->length);
      return decoded->key;
    }
  }
}

bool TerminalKeys::KeyWaiting() { return !buffer_.empty() || ReadInto(0); }

void TerminalKeys::DiscardTypeAhead() {
  buffer_.clear();
  for (int i = 0; i < kDiscardLimit && ReadInto(0); ++i) buffer_.clear();
  buffer_.clear();
}

bool TerminalKeys::ReadInto(int timeoutMs) {
  for (;;) {
    int byte = device_.ReadByte(timeoutMs);
    if (byte == TerminalDevice::kGone) EndBySignal(SIGHUP);
    if (byte == TerminalDevice::kTimedOut) {
      if (timeoutMs >= 0) return false;
      // Without a limit the device returns empty-handed only when a signal (a resize)
      // interrupted the wait.
      if (interruptedWait_) interruptedWait_();
      continue;
    }
    buffer_.push_back(static_cast<char>(byte));
    return true;
  }
}

}  // namespace z27::posix
