// For the course selection's tests: every service it needs, in memory, over a given
// file system. The keyboard has no keys (a wait for one throws std::runtime_error) and
// no command can be started.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/course_selection.h"
#include "platform/file_system.h"
#include "platform/key_source.h"
#include "platform/process.h"
#include "services/console/answer_input.h"
#include "services/console/text_console.h"
#include "services/files/directory_names.h"
#include "services/files/directory_search.h"
#include "services/files/file_renamer.h"
#include "services/system/command_launcher.h"
#include "services/system/program_end.h"

namespace z27 {

class NoKeys : public KeySource {
 public:
  PcKey ReadKey() override { throw std::runtime_error("no keys"); }
  bool KeyWaiting() override { return false; }
  void DiscardTypeAhead() override {}
};

class NoProcesses : public ProcessPort {
 public:
  StartOutcome RunInterpreter(std::string_view) override { return StartOutcome::Refused; }
};

struct TestServices {
  explicit TestServices(FileSystem& fileSystem) : names(fileSystem), search(names), files(names) {}

  Services Get() { return Services{console, search, files, answers, commands, end}; }

  TextConsole console{ConsoleSetup{}};
  DirectoryNames names;
  DirectorySearch search;
  FileRenamer files;
  NoKeys keys;
  AnswerInput answers{console, &keys, nullptr};
  NoProcesses processes;
  CommandLauncher commands{CommandLauncherSetup{console, nullptr, processes}};
  ProgramEnd end{ProgramEndSetup{console, nullptr, nullptr, StartUpRecord{false, true}}};
};

}  // namespace z27
