// The command interpreter on Windows: which program it is, its command line and
// environment, and CreateProcessW with a wait for its end.
//
// The interpreter is the environment's ComSpec, whose name is matched without regard
// to case (Windows environment names are case-insensitive), else
// %SystemRoot%\System32\cmd.exe. Double quotes around its value are taken off, and a
// bare name without a folder is completed by the system's search for a program, as the
// command prompt would find it. The argument text is the interpreter's own form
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

// The interpreter as `environment` ("NAME=value" strings) names it: ComSpec's value as it
// stands (quotes and all), else the cmd.exe of SystemRoot (C:\Windows without one).
std::string InterpreterOf(const std::vector<std::string>& environment);

// The program an interpreter value names: `program` is the value without a double
// quote at its start and one at its end; `bare` is true when it is a name without a
// folder or drive (no "\", "/" or ":"), which the system's program search must complete.
// A value that is empty or only quotes names nothing: an empty program, not bare, whose
// start is refused like that of any interpreter that is not there.
struct InterpreterName {
  std::string program;
  bool bare = false;

  bool operator==(const InterpreterName&) const = default;
};
InterpreterName InterpreterNameOf(std::string_view value);

// The interpreter's command line: "<interpreter>", a blank and the argument text.
std::string CommandLineOf(const std::string& interpreter, std::string_view argumentText);

// The command's environment: `environment` with PATHEXT beginning with .BAT;.CMD and
// the rest of its entries after them in their order (.BAT and .CMD not twice); without
// a PATHEXT, one of .BAT;.CMD;.COM;.EXE is added.
std::vector<std::string> CommandEnvironmentOf(std::vector<std::string> environment);

class WindowsProcess : public ProcessPort {
 public:
  // Runs the program of InterpreterNameOf(InterpreterOf(ProgramEnvironment())), a bare
  // name as the system's search finds it (unchanged where it finds nothing), with
  // CommandLineOf(that program, argumentText) in CommandEnvironmentOf(ProgramEnvironment()),
  // its standard handles and console the program's, and waits until it has ended.
  // OutOfMemory when CreateProcessW fails for lack of memory, Refused when it fails
  // otherwise.
  StartOutcome RunInterpreter(std::string_view argumentText) override;

  // The program's environment, from GetEnvironmentStringsW, as UTF-8; the entries of
  // the drives' current directories ("=C:=C:\...") are kept as they are.
  static std::vector<std::string> ProgramEnvironment();
};

}  // namespace z27::windows
