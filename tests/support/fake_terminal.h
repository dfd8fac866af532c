// Test doubles for the terminal.
//
// RecordingDevice keeps every write and answers Size with a size the test sets; it is
// the device of the renderer's tests. LoggingTerminal (its modes) writes into a shared
// log what the housekeeping around a command and at the end does with the terminal ("raw" and
// "cooked" for the modes, "query <timeout>" for the cursor question), so that a test
// can check the order of those steps against its other doubles; its console's process
// count is the one the test sets.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/terminal.h"

namespace z27 {

class RecordingDevice : public TerminalDevice {
 public:
  bool Write(std::string_view bytes) override {
    writes.emplace_back(bytes);
    return true;
  }
  TerminalSize Size() override { return size; }
  bool TakeResized() override { return std::exchange(resized, false); }
  bool TakeResumed() override { return std::exchange(resumed, false); }
  int ReadByte(int) override { return kGone; }

  // The last write; empty when nothing was written.
  std::string Last() const { return writes.empty() ? "" : writes.back(); }

  TerminalSize size;                // what Size gives
  bool resized = false;             // what the next TakeResized gives, once
  bool resumed = false;             // what the next TakeResumed gives, once
  std::vector<std::string> writes;  // every write, in order
};

using Log = std::vector<std::string>;

class LoggingTerminal : public TerminalModes {
 public:
  // log must outlive the terminal.
  explicit LoggingTerminal(Log& log) : log_(log) {}
  void EnterRawMode() override { log_.push_back("raw"); }
  void LeaveRawMode() override { log_.push_back("cooked"); }
  std::optional<TerminalPosition> QueryCursorPosition(int timeoutMs) override {
    log_.push_back("query " + std::to_string(timeoutMs));
    return answer;
  }
  int ConsoleProcessCount() override { return processes; }

  std::optional<TerminalPosition> answer;  // what the cursor question gives
  int processes = 0;                       // the processes attached to the console

 private:
  Log& log_;
};

}  // namespace z27
