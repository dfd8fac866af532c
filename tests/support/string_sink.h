// Test doubles for redirected standard input and output: an output sink that keeps
// what is written in a string, and a byte source that reads from a string.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/key_source.h"
#include "platform/output_sink.h"

namespace z27 {

// Everything written, in order, in `text`; `flushes` counts the calls of Flush. Its
// line end is a line feed, as on POSIX, unless the test sets another.
class StringSink : public OutputSink {
 public:
  void Write(std::string_view bytes) override { text.append(bytes); }
  void Flush() override { ++flushes; }
  std::string_view LineEnd() const override { return lineEnd; }
  std::string text;
  int flushes = 0;
  std::string lineEnd = "\n";
};

// The bytes of a string, one at a time; nothing after the last. The first `waiting`
// bytes (all of them unless the test sets fewer) are there to be read at once, as in a
// file; the rest arrive only when read, as in a pipe. `echoed`: as a teletype that
// echoes what is typed onto standard output.
class StringBytes : public ByteSource {
 public:
  explicit StringBytes(std::string bytes) : waiting(bytes.size()), bytes_(std::move(bytes)) {}
  std::optional<uint8_t> ReadByte() override {
    if (at_ >= bytes_.size()) return std::nullopt;
    waiting = std::max(waiting, at_ + 1);
    return static_cast<uint8_t>(bytes_[at_++]);
  }
  bool TakeWaitingLineFeed() override {
    if (at_ >= std::min(waiting, bytes_.size()) || bytes_[at_] != '\n') return false;
    ++at_;
    return true;
  }
  bool EchoedOnOutput() const override { return echoed; }
  // How many bytes have been taken.
  size_t Taken() const { return at_; }

  size_t waiting;
  bool echoed = false;

 private:
  std::string bytes_;
  size_t at_ = 0;
};

}  // namespace z27
