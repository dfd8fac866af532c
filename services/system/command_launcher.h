// The command launch: runs one command line through the command interpreter and waits
// until the interpreter has ended.
//
// The interpreter gets the argument text "/C " and the command. Which program the
// interpreter is, how it takes that text and what environment the command gets, the
// platform decides (platform/process.h).
//
// While the command runs the program steps aside: the console's cursor is shown at the
// console position, the terminal goes back to the mode it had at start, and the
// program's signal handling is out of effect. Afterwards the terminal is in raw mode
// again and the console goes on from where the command left the terminal's cursor.
//
// Not for: finding the game, or telling how the command ended; its outcome is never
// looked at.
#pragma once

#include <cstddef>
#include <source_location>
#include <string>

#include "platform/process.h"
#include "platform/terminal.h"
#include "services/console/text_console.h"

namespace z27 {

struct CommandLauncherSetup {
  TextConsole& console;
  TerminalModes* terminal = nullptr;  // nullptr without a terminal
  ProcessPort& processes;
};

class CommandLauncher {
 public:
  explicit CommandLauncher(const CommandLauncherSetup& setup);

  // Runs `command` (1 to 124 characters, taken unchanged) through the interpreter and
  // returns once the interpreter has ended, however it ended.
  // Run-time error 5, "Illegal function call", before anything else happens, when the
  // command is longer than 124 characters; after the terminal and the console have been
  // taken back: 7, "Out of memory", when the system refused to start the interpreter
  // for lack of memory, and 5 when it refused for another reason (not found, not
  // executable, bad format).
  void RunCommand(const std::string& command,
                  std::source_location where = std::source_location::current());

  static constexpr size_t kMaxCommandLength = 124;
  // How long the terminal may take to say where the command left its cursor.
  static constexpr int kCursorAnswerMs = 200;

 private:
  void StepAside();
  void TakeBack();

  CommandLauncherSetup setup_;
};

// --- The pieces of a launch, for the launcher and its tests ---------------------------

// The argument text of a command: "/C " and the command.
// REQUIRES: 1 <= command.size() <= CommandLauncher::kMaxCommandLength.
std::string ArgumentText(const std::string& command);

}  // namespace z27
