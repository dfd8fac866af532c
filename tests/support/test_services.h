// For the course selection's tests: every service it needs, in memory, over a given
// file system. The keyboard has no keys (a wait for one throws std::runtime_error) and
// no command can be started.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/program_assembly.h"
#include "platform/file_system.h"
#include "platform/key_source.h"
#include "platform/process.h"
#include "tests/support/screen_double.h"
#include "tests/support/string_sink.h"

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

// The services of the program, built as the program builds them, over `fileSystem`,
// a console of 80 x 25 that is standard input and output, no keys and no commands.
struct TestServices {
  explicit TestServices(FileSystem& fileSystem)
      : screen(ModelSize{80, 25}, nullptr, StartUpRecord{true, true}, nullptr,
               [] { return std::make_unique<NoKeys>(); }),
        parts{screen, output, input, fileSystem, processes},
        services(parts) {}

  StringSink output;
  StringBytes input{""};
  NoProcesses processes;
  ScreenDouble screen;
  PlatformParts parts;
  ProgramServices services;
  TextConsole& console = services.console;
  DirectorySearch& search = services.search;
  FileRenamer& renamer = services.renamer;
};

}  // namespace z27
