#include "platform/posix/interpreter.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace z27::posix {
namespace {

constexpr std::string_view kOneCommand = "/C ";
constexpr std::string_view kComspec = "COMSPEC=";
constexpr std::string_view kPath = "PATH=";
constexpr std::string_view kDefaultInterpreter = "/bin/sh";

// substr stops at the end of a shorter text, so "PAT" compares unequal to "PATH=" and nothing is
// read past the end.
bool BeginsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

}  // namespace

std::string InterpreterPath(const std::vector<std::string>& environment) {
  for (const std::string& entry : environment) {
    if (BeginsWith(entry, kComspec)) return entry.substr(kComspec.size());
  }
  return std::string(kDefaultInterpreter);
}

std::vector<std::string> InterpreterArguments(const std::string& path,
                                              std::string_view argumentText) {
  assert(BeginsWith(argumentText, kOneCommand));
  return {path, "-c", std::string(argumentText.substr(kOneCommand.size()))};
}

std::vector<std::string> CommandEnvironment(std::vector<std::string> environment,
                                            const std::string& defaultSearchPath) {
  // The current directory by its relative name: an absolute one could be longer than a
  // path the system takes, or hold the ":" that separates the entries.
  constexpr std::string_view here = ".";
  auto path = std::find_if(environment.begin(), environment.end(),
                           [](const std::string& entry) { return BeginsWith(entry, kPath); });
  if (path == environment.end()) {
    std::string entry(kPath);
    entry.append(here).append(":").append(defaultSearchPath);
    environment.push_back(std::move(entry));
  } else {
    path->insert(kPath.size(), std::string(here) + ":");
  }
  return environment;
}

ProcessStart InterpreterStart(std::string_view argumentText, std::vector<std::string> environment,
                              const std::string& defaultSearchPath) {
  ProcessStart start;
  start.path = InterpreterPath(environment);
  start.arguments = InterpreterArguments(start.path, argumentText);
  start.environment = CommandEnvironment(std::move(environment), defaultSearchPath);
  return start;
}

}  // namespace z27::posix
