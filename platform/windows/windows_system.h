// The process on Windows: its standard input and output where they are not the
// console.
//
// A standard handle is the console when GetConsoleMode succeeds on it. StandardOutput
// queues what the program prints to redirected standard output, whose lines end with the
// platform's CR LF, and writes it out at Flush; a failed write is
// dropped and the run goes on; what is still queued when it goes away is written then.
// StandardInput reads redirected standard input one byte per ReadFile, so that what
// the answer does not take is left for the game.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/key_source.h"
#include "platform/output_sink.h"

namespace z27::windows {

// Whether the standard handle (STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE)
// is the console.
bool IsConsole(unsigned long standardHandle);

class StandardOutput : public OutputSink {
 public:
  StandardOutput();
  ~StandardOutput() override { Flush(); }
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;
  void Write(std::string_view bytes) override;
  void Flush() override;
  // CR LF, the line end of Windows text.
  std::string_view LineEnd() const override { return "\r\n"; }
  static constexpr size_t kQueueLimit = 64 * 1024;

 private:
  void* handle_;
  std::string queue_;
};

class StandardInput : public ByteSource {
 public:
  StandardInput();
  // One byte; nothing at the end of the input (a closed pipe included) and when it
  // cannot be read.
  std::optional<uint8_t> ReadByte() override;
  // A line feed that is the next byte of a file (read, and the file pointer put back
  // when it is another byte) or of a pipe (PeekNamedPipe) is taken.
  bool TakeWaitingLineFeed() override;
  // Never: a console is read through its keys, not as a line.
  bool EchoedOnOutput() const override { return false; }

 private:
  void* handle_;
};

}  // namespace z27::windows
