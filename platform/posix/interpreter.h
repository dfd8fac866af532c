// The command interpreter on a POSIX system: which program it is, how it gets the
// command, and the command's environment.
//
// The interpreter is the program that the environment variable COMSPEC names (spelled
// exactly so, the first such entry), else /bin/sh. The argument text "/C " and a
// command becomes the two arguments "-c" and the command, the shell's own form of it;
// The command's environment is
// the program's own, except that PATH begins with the current directory, written as
// ".": the interpreter finds the game there before it looks along the search path, in
// a directory of any name or length.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace z27::posix {

// A program to start, in the form execve takes.
struct ProcessStart {
  std::string path;                      // the program file, used as it is
  std::vector<std::string> arguments;    // argv, the program's name first
  std::vector<std::string> environment;  // "NAME=value" strings, in order
};

// The interpreter's path: the rest of the first entry that begins with "COMSPEC="
// exactly, else "/bin/sh".
std::string InterpreterPath(const std::vector<std::string>& environment);

// The interpreter's argv: its path, then "-c" and the command of the argument text.
// REQUIRES: argumentText begins with "/C ".
std::vector<std::string> InterpreterArguments(const std::string& path,
                                              std::string_view argumentText);

// The program's environment with the current directory, ".", put at the front of the
// first PATH entry ("PATH=" exactly); an environment without one gets PATH with the
// current directory and the system's default search path.
std::vector<std::string> CommandEnvironment(std::vector<std::string> environment,
                                            const std::string& defaultSearchPath);

// All three together: the start of the interpreter for `argumentText`.
ProcessStart InterpreterStart(std::string_view argumentText, std::vector<std::string> environment,
                              const std::string& defaultSearchPath);

}  // namespace z27::posix
