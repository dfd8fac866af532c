#include "platform/windows/windows_process.h"

#include <windows.h>

#include <algorithm>

#include "platform/letter_case.h"
#include "platform/windows/console_guard.h"
#include "platform/windows/windows_errors.h"
#include "platform/windows/windows_file_system.h"

namespace z27::windows {
namespace {

// The value of the first entry named `name` without regard to case; nothing without
// one. Entries beginning with "=" (a drive's current directory) are never a match.
const std::string* ValueOf(const std::vector<std::string>& environment, std::string_view name) {
  const std::string wanted = UpperCase(name) + "=";
  for (const std::string& entry : environment) {
    if (UpperCase(entry.substr(0, wanted.size())) == wanted) return &entry;
  }
  return nullptr;
}

// The interpreter's start: the wide command line (which CreateProcessW may change, so
// it is a buffer of its own) and the environment block.
std::wstring EnvironmentBlock(const std::vector<std::string>& environment) {
  std::wstring block;
  for (const std::string& entry : environment) {
    block += WideOf(entry);
    block += L'\0';
  }
  if (environment.empty()) block += L'\0';
  block += L'\0';
  return block;
}

}  // namespace

std::string InterpreterOf(const std::vector<std::string>& environment) {
  if (const std::string* comspec = ValueOf(environment, "ComSpec")) {
    return comspec->substr(comspec->find('=') + 1);
  }
  std::string root = "C:\\Windows";
  if (const std::string* systemRoot = ValueOf(environment, "SystemRoot")) {
    root = systemRoot->substr(systemRoot->find('=') + 1);
  }
  return root + "\\System32\\cmd.exe";
}

std::string CommandLineOf(const std::string& interpreter, std::string_view argumentText) {
  std::string line = "\"" + interpreter + "\"";
  if (!argumentText.empty()) line.append(" ").append(argumentText);
  return line;
}

std::vector<std::string> CommandEnvironmentOf(std::vector<std::string> environment) {
  const std::string* found = ValueOf(environment, "PATHEXT");
  if (found == nullptr) {
    environment.push_back("PATHEXT=.BAT;.CMD;.COM;.EXE");
    return environment;
  }
  std::string& entry = *std::find(environment.begin(), environment.end(), *found);
  size_t equals = entry.find('=');
  std::string value = ".BAT;.CMD";
  std::string_view rest = std::string_view(entry).substr(equals + 1);
  while (!rest.empty()) {
    size_t end = std::min(rest.find(';'), rest.size());
    std::string_view extension = rest.substr(0, end);
    std::string upper = UpperCase(extension);
    if (!extension.empty() && upper != ".BAT" && upper != ".CMD")
      value.append(";").append(extension);
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  entry = entry.substr(0, equals + 1) + value;
  return environment;
}

std::vector<std::string> WindowsProcess::ProgramEnvironment() {
  std::vector<std::string> environment;
  wchar_t* strings = GetEnvironmentStringsW();
  if (strings == nullptr) return environment;
  for (const wchar_t* at = strings; *at != L'\0';) {
    std::wstring_view entry(at);
    environment.push_back(Utf8Of(entry));
    at += entry.size() + 1;
  }
  FreeEnvironmentStringsW(strings);
  return environment;
}

StartOutcome WindowsProcess::RunInterpreter(std::string_view argumentText) {
  std::vector<std::string> environment = ProgramEnvironment();
  std::wstring interpreter = WideOf(InterpreterOf(environment));
  std::wstring line = WideOf(CommandLineOf(InterpreterOf(environment), argumentText));
  std::wstring block = EnvironmentBlock(CommandEnvironmentOf(std::move(environment)));

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  // Handles are inherited, so that the command has the program's standard input, output
  // and error; without a console window of its own it shares the program's console.
  SetCommandRunning(true);
  if (!CreateProcessW(interpreter.c_str(), line.data(), nullptr, nullptr, TRUE,
                      CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr, &startup, &process)) {
    DWORD error = GetLastError();
    SetCommandRunning(false);
    return StartOutcomeOf(error);
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  SetCommandRunning(false);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return StartOutcome::Ran;
}

}  // namespace z27::windows
