// Processes: the program's environment and current directory, and running the command
// interpreter until it has ended.
//
// The command launch builds the interpreter's path, arguments and environment from what
// this interface reports and hands them back to Run; it never looks at how the command
// ended. The POSIX implementation lives in platform/posix/posix_process.h; tests use
// doubles.
#pragma once

#include <string>
#include <vector>

namespace z27 {

// How a start of the interpreter went. The outcome of the command itself is never
// reported: only whether the system started it.
enum class StartOutcome {
  Ran,          // started, and it has ended now
  OutOfMemory,  // refused for lack of memory or of process slots (ENOMEM, EAGAIN)
  Refused,      // refused for any other reason: not found, not executable, bad format
};

struct ProcessStart {
  std::string path;                      // the program file, used as it is
  std::vector<std::string> arguments;    // argv, the program's name first
  std::vector<std::string> environment;  // "NAME=value" strings, in order
};

class ProcessPort {
 public:
  virtual ~ProcessPort() = default;

  // The program's own environment: every "NAME=value" string, in the system's order.
  virtual std::vector<std::string> Environment() = 0;

  // The absolute path of the current directory; empty when the system cannot tell.
  virtual std::string CurrentDirectory() = 0;

  // The system's default search path, for an environment that has no PATH.
  virtual std::string DefaultSearchPath() = 0;

  // Starts the program and waits until it has ended. While it runs, the program
  // ignores the interrupt and quit signals, and the terminating signals are passed on
  // to it; the program itself gets the default signal handling. A terminating signal
  // that arrived meanwhile ends this program once the command has ended (the terminal
  // put back first), so Run does not return then.
  virtual StartOutcome Run(const ProcessStart& start) = 0;
};

}  // namespace z27
