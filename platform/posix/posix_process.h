// The command interpreter on a POSIX system: fork and execve, with a close-on-exec pipe
// that reports a refused execve back before anything of the command runs, and the
// terminal guard (terminal_guard.h) passing the terminating signals on while it runs.
//
// The command runs in a process group of its own, which is the terminal's foreground
// group while it runs (when the program's group was): so a signal passed on reaches the
// game even where the interpreter runs it as a process of its own, and the terminal's
// signal keys (Ctrl-C, Ctrl-Z) reach the command alone. Afterwards the program's group
// has the terminal again.
#pragma once

#include "platform/process.h"

namespace z27::posix {

class PosixProcess : public ProcessPort {
 public:
  // From `environ`.
  std::vector<std::string> Environment() override;
  // From getcwd.
  std::string CurrentDirectory() override;
  // From confstr(_CS_PATH); "/usr/bin:/bin" when the system names none.
  std::string DefaultSearchPath() override;
  // The command gets the default handling of every signal the program handles or
  // ignores and the signal mask the program had; its standard input, output and error
  // are the program's. OutOfMemory when fork or execve fails with ENOMEM or EAGAIN,
  // Refused when execve fails otherwise; then the child has ended before doing
  // anything. While the command runs, SIGINT and SIGQUIT sent to the program are
  // ignored, and SIGTERM and SIGHUP are passed on to the command's process group; when
  // one of those came, the program ends by it after the command has ended
  // (EndBySignal). When the command is stopped (Ctrl-Z), the program takes the terminal
  // back and stops too; continued by the user's shell, it gives the command the
  // terminal and continues it. Where no shell can take over, the command goes on at once.
  StartOutcome Run(const ProcessStart& start) override;
};

}  // namespace z27::posix
