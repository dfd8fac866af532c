// Processes: running the system's command interpreter until it has ended.
//
// The command launch (services/system/command_launcher.h) hands over the interpreter's
// argument text as the program has always given it: "/C " followed by the command. The
// port
// decides which interpreter that is, turns the argument text into the interpreter's own
// form and gives the command its environment; it never looks at how the command ended.
// The POSIX implementation lives in platform/posix/posix_process.h; tests use doubles.
#pragma once

#include <string_view>

namespace z27 {

// How a start of the interpreter went. The outcome of the command itself is never
// reported: only whether the system started it.
enum class StartOutcome {
  Ran,          // started, and it has ended now
  OutOfMemory,  // refused for lack of memory or of process slots
  Refused,      // refused for any other reason: not found, not executable, bad format
};

class ProcessPort {
 public:
  virtual ~ProcessPort() = default;

  // Starts the command interpreter with `argumentText` ("/C " and the command)
  // and waits until it has ended. While it runs, the program ignores the break keys
  // and the signals that would interrupt it, and passes the terminating ones on to the
  // command; the command gets the system's default handling. A terminating signal that
  // arrived meanwhile ends this program once the command has ended (the terminal put
  // back first), so RunInterpreter does not return then.
  virtual StartOutcome RunInterpreter(std::string_view argumentText) = 0;
};

}  // namespace z27
