// The command interpreter on Windows: which program it is, its command line and
// environment, and CreateProcessW with a wait for its end.
//
// The interpreter is the environment's ComSpec, whose name is matched without regard
// to case (Windows environment names are case-insensitive), else
// %SystemRoot%\System32\cmd.exe. The argument text is the interpreter's own form
// already: the command line is the interpreter's path in double quotes, then a blank
// and the argument text ("/C " and the command) when there is one. The command's
// environment is the program's own, except that PATHEXT begins with .BAT;.CMD: the
// game's GOLF.EXE (a DOS program that 64-bit Windows cannot start) sits beside the
// GOLF.BAT that starts the emulator, and the batch file must win. PATH is left alone:
// the interpreter searches the current directory first by itself.
//
// While the command runs, the console has the modes found at start (the command launch
// sees to that) and the control handler leaves Ctrl-C and Ctrl-Break to the command.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

namespace z27::windows {

// The interpreter's path for `environment` ("NAME=value" strings).
std::string InterpreterOf(const std::vector<std::string>& environment);

// The interpreter's command line: "<interpreter>", then " " and the argument text when
// it is not empty.
std::string CommandLineOf(const std::string& interpreter, std::string_view argumentText);

// The command's environment: `environment` with PATHEXT beginning with .BAT;.CMD and
// the rest of its entries after them in their order (.BAT and .CMD not twice); without
// a PATHEXT, one of .BAT;.CMD;.COM;.EXE is added.
std::vector<std::string> CommandEnvironmentOf(std::vector<std::string> environment);

class WindowsProcess : public ProcessPort {
 public:
  // Runs the interpreter with CommandLineOf(InterpreterOf(ProgramEnvironment()), argumentText)
  // in CommandEnvironmentOf(ProgramEnvironment()), its standard handles and console the
  // program's, and waits until it has ended. OutOfMemory when CreateProcessW fails for
  // lack of memory, Refused when it fails otherwise.
  StartOutcome RunInterpreter(std::string_view argumentText) override;

  // The program's environment, from GetEnvironmentStringsW, as UTF-8; the entries of
  // the drives' current directories ("=C:=C:\...") are kept as they are.
  static std::vector<std::string> ProgramEnvironment();
};

}  // namespace z27::windows
