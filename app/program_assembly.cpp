#include "app/program_assembly.h"

#include <cstdio>

#include "app/course_selection.h"
#include "services/console/answer_input.h"
#include "services/files/directory_names.h"
#include "services/files/directory_search.h"
#include "services/files/file_renamer.h"
#include "services/system/command_launcher.h"

namespace z27 {
namespace {

// Standard error through the C library, which flushes it at once. A line feed is the
// line end here: the C library's text stream turns it into the platform's own.
class StandardError : public OutputSink {
 public:
  void Write(std::string_view bytes) override {
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  }
  void Flush() override { std::fflush(stderr); }
  std::string_view LineEnd() const override { return "\n"; }
};

}  // namespace

int EndOnTooSmall(const PlatformParts& parts, OutputSink& errors) {
  // A console that shows nothing: its texts, the message and the end's, go to `errors`
  // as to redirected output, so that the end writes its key prompt after the message.
  TextConsole console(ConsoleSetup{ModelSize{}.width, ModelSize{}.height, nullptr, &errors});
  std::unique_ptr<KeySource> keys;
  if (parts.makeKeys && parts.startUp.inputIsConsole) keys = parts.makeKeys(console);
  ProgramEnd end(ProgramEndSetup{console, keys.get(), parts.terminal,
                                 StartUpRecord{parts.startUp.inputIsConsole, false},
                                 parts.startUp.errorIsConsole});
  console.WriteMessage(kTooSmallMessage);
  console.NewLine();
  return end.EndAfterMessage();
}

int RunProgram(const PlatformParts& parts) {
  if (!parts.size) {
    StandardError standardError;
    return EndOnTooSmall(parts, standardError);
  }
  const StartUpRecord& startUp = parts.startUp;
  OutputSink* redirected = startUp.outputIsConsole ? nullptr : &parts.standardOutput;
  TextConsole console(
      ConsoleSetup{parts.size->width, parts.size->height, parts.display, redirected});

  std::unique_ptr<KeySource> keys;
  if (parts.makeKeys && startUp.inputIsConsole) keys = parts.makeKeys(console);
  AnswerInput answers(console, keys.get(), keys ? nullptr : &parts.standardInput);

  DirectoryNames names(parts.fileSystem);
  DirectorySearch search(names);
  FileRenamer files(names);
  CommandLauncher commands(CommandLauncherSetup{console, parts.terminal, parts.processes});
  ProgramEnd end(ProgramEndSetup{console, keys.get(), parts.terminal, startUp});

  CourseSelection selection(Services{console, search, files, answers, commands, end});
  return selection.Run();
}

}  // namespace z27
