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

// The program that the system's own search finds for a bare name: SearchPathW through
// its folders (the program's, the system's, the current one, PATH), ".exe" added to a
// name without an extension. CreateProcessW alone would look in the current folder
// only. A name that the search does not find stays as it is, so that its start is
// refused like that of any other interpreter that is not there.
std::wstring SearchedProgramOf(const std::wstring& name) {
  std::wstring found(MAX_PATH, L'\0');
  DWORD length = SearchPathW(nullptr, name.c_str(), L".exe", static_cast<DWORD>(found.size()),
                             found.data(), nullptr);
  if (length >= found.size()) {
    found.resize(length);
    length = SearchPathW(nullptr, name.c_str(), L".exe", static_cast<DWORD>(found.size()),
                         found.data(), nullptr);
  }
  if (length == 0 || length >= found.size()) return name;
  found.resize(length);
  return found;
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

InterpreterName InterpreterNameOf(std::string_view value) {
  // No Windows file name holds a double quote, so one at either end can only be the
  // quoting of a path with blanks, which the command line adds again by itself.
  if (!value.empty() && value.front() == '"') value.remove_prefix(1);
  if (!value.empty() && value.back() == '"') value.remove_suffix(1);
  bool bare = !value.empty() && value.find_first_of("\\/:") == std::string_view::npos;
  return {std::string(value), bare};
}

std::string CommandLineOf(const std::string& interpreter, std::string_view argumentText) {
  return "\"" + interpreter + "\" " + std::string(argumentText);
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
  InterpreterName name = InterpreterNameOf(InterpreterOf(environment));
  std::wstring interpreter = WideOf(name.program);
  if (name.bare) interpreter = SearchedProgramOf(interpreter);
  std::wstring line = WideOf(CommandLineOf(Utf8Of(interpreter), argumentText));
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
