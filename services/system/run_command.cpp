/*
 * Runs a command line through a command interpreter and gives the console back to the program
 * afterwards. RunCommand checks the length, then builds a ProcessStart from the environment: the
 * interpreter's path, its arguments and a changed PATH. StepAside hands the terminal over, the
 * process port runs the command, and TakeBack restores the terminal and the console position
 * before a failed start becomes a run-time error.
 */
#include "services/system/run_command.h"

#include <algorithm>
#include <cassert>
#include <string_view>
#include <utility>

#include "services/system/run_time_error.h"

namespace z27 {
namespace {

constexpr std::string_view kOneCommand = "/C ";
constexpr std::string_view kComspec = "COMSPEC=";
constexpr std::string_view kPath = "PATH=";
constexpr std::string_view kDefaultInterpreter = "/bin/sh";

// A text shorter than start is cut at its own end and compares unequal, so nothing throws.
bool BeginsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

}  // namespace

std::string ArgumentText(const std::string& command) {
  assert(command.size() <= CommandLauncher::kMaxCommandLength);
  if (command.empty()) return {};
  return std::string(kOneCommand) + command;
}

// The first match wins and letter case counts: "ComSpec=/bin/mixed" is passed over. The value
// found is returned unaltered.
std::string InterpreterPath(const std::vector<std::string>& environment) {
  for (const std::string& entry : environment) {
    if (BeginsWith(entry, kComspec)) return entry.substr(kComspec.size());
  }
  return std::string(kDefaultInterpreter);
}

std::vector<std::string> InterpreterArguments(const std::string& path,
                                              const std::string& argumentText) {
  std::vector<std::string> arguments{path};
  if (BeginsWith(argumentText, kOneCommand)) {
    arguments.push_back("-c");
    // The rest stays one argument, blanks and quotes included: "/C GOLF a" gives "-c" and "GOLF
    // a".
    arguments.push_back(argumentText.substr(kOneCommand.size()));
  }
  return arguments;
}

std::vector<std::string> CommandEnvironment(std::vector<std::string> environment,
                                            const std::string& currentDirectory,
                                            const std::string& defaultSearchPath) {
  // A colon separates the directories in PATH, so "/odd:dir" would be read as two; "." stands in
  // for it.
  bool usable = !currentDirectory.empty() && currentDirectory.find(':') == std::string::npos;
  const std::string here = usable ? currentDirectory : std::string(1, '.');
  auto path = std::find_if(environment.begin(), environment.end(),
                           [](const std::string& entry) { return BeginsWith(entry, kPath); });
  if (path == environment.end()) {
    std::string entry(kPath);
    entry.append(here).append(":").append(defaultSearchPath);
    environment.push_back(std::move(entry));
  } else {
    // Only the first PATH entry changes: "PATH=/a" with "/g" becomes "PATH=/g:/a".
    path->insert(kPath.size(), here + ":");
  }
  return environment;
}

CommandLauncher::CommandLauncher(const CommandLauncherSetup& setup) : setup_(setup) {}

void CommandLauncher::RunCommand(const std::string& command, std::source_location where) {
  ServiceCall call(where);
  // Raised before StepAside, so an overlong command leaves the terminal as it was; it also keeps
  // the assertion in ArgumentText true.
  if (command.size() > kMaxCommandLength) RunTimeError(errors::kIllegalFunctionCall);
  ProcessPort& processes = setup_.processes;
  std::vector<std::string> environment = processes.Environment();
  ProcessStart start;
  // The path has to be taken before the environment is moved away below.
  start.path = InterpreterPath(environment);
  start.arguments = InterpreterArguments(start.path, ArgumentText(command));
  start.environment = CommandEnvironment(std::move(environment), processes.CurrentDirectory(),
                                         processes.DefaultSearchPath());

  StepAside();
  StartOutcome outcome = processes.Run(start);
  TakeBack();

  if (outcome == StartOutcome::OutOfMemory) RunTimeError(errors::kOutOfMemory);
  if (outcome == StartOutcome::Refused) RunTimeError(errors::kIllegalFunctionCall);
}

void CommandLauncher::StepAside() {
  // The cursor is shown first, while the terminal still takes the renderer's bytes as
  // they are; then the terminal gets back the mode it had at start.
  setup_.console.ReleaseConsole();
  if (setup_.terminal != nullptr) setup_.terminal->LeaveRawMode();
}

void CommandLauncher::TakeBack() {
  TextConsole& console = setup_.console;
  int row = console.Row();
  int column = console.Column();
  std::optional<TerminalPosition> left;
  if (setup_.terminal != nullptr) {
    // Raw mode first, so that the terminal's answer is neither echoed nor held back
    // for a line end.
    setup_.terminal->EnterRawMode();
    left = setup_.terminal->QueryCursorPosition(kCursorAnswerMs);
  }
  if (left) {
    // A terminal larger than the screen may answer beyond it.
    console.ReclaimConsole(TerminalPosition{std::clamp(left->row, 1, console.Height()),
                                            std::clamp(left->column, 1, console.Width())});
  } else {
    // Without an answer the console position stays where it was, a pending wrap
    // included.
    console.ReclaimConsole(TerminalPosition{row, std::min(column, console.Width())});
    // From column 81 on a screen 80 wide, the console is reclaimed at column 80 and this puts 81
    // back.
    console.SetPosition(row, column);
  }
}

}  // namespace z27
