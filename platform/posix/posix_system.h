// The process on a POSIX system: its standard input and output where they are not the
// terminal.
//
// StandardOutputSink queues what the program prints to redirected standard output and
// writes it out at Flush; a write that fails (a closed pipe, a full disk) is dropped and
// the run goes on; what is still queued when it goes away is written then.
// StandardInputBytes reads redirected standard input one byte per read system call, so
// that what the answer does not take is left for the game.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/key_source.h"
#include "platform/output_sink.h"

namespace z27::posix {

// Whether fd is a terminal: how the program tells that its standard input (0) or
// standard output (1) is the console.
bool IsTerminal(int fd);

class StandardOutputSink : public OutputSink {
 public:
  // Writes to fd (standard output). A closed pipe makes a write fail instead of ending
  // the process: the program ignores SIGPIPE from its start (InstallSignalHandlers,
  // terminal_guard.h).
  explicit StandardOutputSink(int fd = 1);
  // Writes what is queued. On a terminal (a teletype) whose last line the program left
  // open, a line end follows, so that whatever comes next starts a line of its own.
  ~StandardOutputSink() override;
  StandardOutputSink(const StandardOutputSink&) = delete;
  StandardOutputSink& operator=(const StandardOutputSink&) = delete;
  // Queues the bytes; a large queue is written out at once, as Flush does.
  void Write(std::string_view bytes) override;
  // Writes everything queued, across interruptions and short writes. On a failure the
  // rest of the queue is dropped and nothing is reported.
  void Flush() override;
  // A line feed.
  std::string_view LineEnd() const override { return "\n"; }
  // The terminal itself ended the line: it echoed the line end of a typed answer.
  void LineEndedByEcho() { lineOpen_ = false; }

  static constexpr size_t kQueueLimit = 64 * 1024;

 private:
  int fd_;
  bool teletype_;          // fd is a terminal, shown lines of text
  bool lineOpen_ = false;  // the last text shown on it does not end a line
  std::string queue_;
};

class StandardInputBytes : public ByteSource {
 public:
  // `fd` (standard input) may be a teletype, a terminal whose answers are read in its
  // own line mode; `outputFd` is standard output, written through `output` where given:
  // the line end that the terminal echoes ends the output's line there.
  explicit StandardInputBytes(int fd = 0, int outputFd = 1, StandardOutputSink* output = nullptr);
  // One byte, read with one read of one byte; nothing at the end of the input and when
  // it cannot be read (closed, a read error). From a teletype, 03h when its interrupt
  // key is pressed during the wait (the break key).
  std::optional<uint8_t> ReadByte() override;
  // A line feed that is the next byte of a file (looked at with pread), of a pipe
  // (looked at through a second pipe with tee, where the system has it) or of a
  // socket (MSG_PEEK) is taken; a terminal's bytes cannot be looked at.
  bool TakeWaitingLineFeed() override;
  // Standard input and output are one terminal, and it echoes what is typed.
  bool EchoedOnOutput() const override { return echoed_; }

 private:
  int fd_;
  bool teletype_;
  bool echoed_;
  StandardOutputSink* output_;
};

}  // namespace z27::posix
