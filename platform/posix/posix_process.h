// The command interpreter on a POSIX system: fork and execve, with a close-on-exec pipe
// that reports a refused execve back before anything of the command runs, and the
// terminal guard (terminal_guard.h) passing the terminating signals on while it runs.
// Which interpreter runs, with which arguments and environment: interpreter.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/interpreter.h"
#include "platform/process.h"

namespace z27::posix {

class PosixProcess : public ProcessPort {
 public:
  // terminalFd: the program's terminal, or -1 without one. The command runs as a
  // process group of its own, so that the terminating signals that the program passes
  // on reach every process of the command, the game that the interpreter started
  // included. When the program is in the terminal's foreground, that group gets the
  // terminal's foreground for as long as it runs: keys that send signals (Ctrl-C,
  // Ctrl-Z) then reach the game and not the program.
  explicit PosixProcess(int terminalFd = -1) : terminalFd_(terminalFd) {}

  // Runs InterpreterStart(argumentText, Environment(), DefaultSearchPath())
  // (interpreter.h).
  StartOutcome RunInterpreter(std::string_view argumentText) override;

  // The program's environment, from `environ`. Virtual, so that a test can start the
  // interpreter with an environment of its own.
  virtual std::vector<std::string> Environment();
  // The system's default search path, for an environment without PATH: from
  // confstr(_CS_PATH); "/usr/bin:/bin" when the system names none.
  std::string DefaultSearchPath();

  // Starts the program and waits until it has ended.
  // The command gets the default handling of every signal the program handles or
  // ignores and the signal mask the program had; its standard input, output and error
  // are the program's. OutOfMemory when fork or execve fails with ENOMEM or EAGAIN,
  // Refused when execve fails otherwise; then the child has ended before doing
  // anything. While the command runs, SIGINT and SIGQUIT sent to the program are
  // ignored, and every other ending signal is passed on to the command's process
  // group; when one of those came, the program takes the terminal's foreground back and
  // ends by it (EndBySignal) after the command has ended and every other process of
  // its group too, or after a few seconds when some of them go on. A resize while the
  // command runs is the command's: the screen is not drawn again for it.
  // A command stopped by a key (Ctrl-Z) stops the program with it, the terminal given
  // back first; when the program goes on, so does the command, with the terminal.
  StartOutcome Run(const ProcessStart& start);

 private:
  int terminalFd_;
};

}  // namespace z27::posix
