#include "services/system/command_launcher.h"

#include <cassert>
#include <string_view>

#include "services/errors/run_time_error.h"

namespace z27 {
namespace {

constexpr std::string_view kOneCommand = "/C ";

}  // namespace

std::string ArgumentText(const std::string& command) {
  assert(!command.empty() && command.size() <= CommandLauncher::kMaxCommandLength);
  return std::string(kOneCommand) + command;
}

CommandLauncher::CommandLauncher(const CommandLauncherSetup& setup) : setup_(setup) {}

void CommandLauncher::RunCommand(const std::string& command, std::source_location where) {
  ServiceCall call(where);
  if (command.size() > kMaxCommandLength) RunTimeError(errors::kIllegalFunctionCall);
  const std::string argumentText = ArgumentText(command);

  StepAside();
  StartOutcome outcome = setup_.processes.RunInterpreter(argumentText);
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
  std::optional<TerminalPosition> left;
  if (setup_.terminal != nullptr) {
    // Raw mode first, so that the terminal's answer is neither echoed nor held back
    // for a line end.
    setup_.terminal->EnterRawMode();
    left = setup_.terminal->QueryCursorPosition(kCursorAnswerMs);
  }
  setup_.console.ReclaimConsole(left);
}

}  // namespace z27
