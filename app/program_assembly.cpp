#include "app/program_assembly.h"

#include <cstdio>

#include "app/course_selection.h"
#include "services/console/answer_input.h"
#include "services/files/directory_search.h"
#include "services/files/file_renamer.h"
#include "services/system/command_launcher.h"

namespace z27 {

int RunProgram(const PlatformParts& parts) {
  if (!parts.size) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(kTooSmallMessage.size()),
                 kTooSmallMessage.data());
    return 0;
  }
  const StartUpRecord& startUp = parts.startUp;
  OutputSink* redirected = startUp.outputIsConsole ? nullptr : &parts.standardOutput;
  TextConsole console(
      ConsoleSetup{parts.size->width, parts.size->height, parts.display, redirected});

  std::unique_ptr<KeySource> keys;
  if (parts.makeKeys && startUp.inputIsConsole) keys = parts.makeKeys(console);
  AnswerInput answers(console, keys.get(), keys ? nullptr : &parts.standardInput);

  DirectorySearch search(parts.fileSystem);
  FileRenamer files(parts.fileSystem);
  CommandLauncher commands(CommandLauncherSetup{console, parts.terminal, parts.processes});
  ProgramEnd end(ProgramEndSetup{console, keys.get(), parts.terminal, startUp});

  CourseSelection selection(Services{console, search, files, answers, commands, end});
  return selection.Run();
}

}  // namespace z27
