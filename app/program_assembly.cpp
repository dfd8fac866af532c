#include "app/program_assembly.h"

#include <cstdio>

#include "app/course_selection.h"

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
  const StartUpRecord& startUp = parts.screen.StartUp();
  std::unique_ptr<KeySource> keys;
  if (startUp.inputIsConsole) keys = parts.screen.Keys([&console] { console.Present(); });
  ProgramEnd end(ProgramEndSetup{console, keys.get(), parts.screen.Modes(),
                                 StartUpRecord{startUp.inputIsConsole, false},
                                 startUp.errorIsConsole});
  console.WriteMessage(kTooSmallMessage);
  console.NewLine();
  return end.EndAfterMessage();
}

ProgramServices::ProgramServices(const PlatformParts& parts)
    : console(ConsoleSetup{
          parts.screen.Size()->width, parts.screen.Size()->height, parts.screen.Display(),
          parts.screen.StartUp().outputIsConsole ? nullptr : &parts.standardOutput}),
      keys(parts.screen.StartUp().inputIsConsole ? parts.screen.Keys([this] { console.Present(); })
                                                 : nullptr),
      answers(console, keys.get(), keys ? nullptr : &parts.standardInput),
      names(parts.fileSystem),
      search(names),
      renamer(names),
      commands(CommandLauncherSetup{console, parts.screen.Modes(), parts.processes}),
      end(ProgramEndSetup{console, keys.get(), parts.screen.Modes(), parts.screen.StartUp()}) {}

Services ProgramServices::Get() {
  return Services{console, search, renamer, answers, commands, end};
}

int RunProgram(const PlatformParts& parts) {
  if (!parts.screen.Size()) {
    StandardError standardError;
    return EndOnTooSmall(parts, standardError);
  }
  ProgramServices services(parts);
  return CourseSelection(services.Get()).Run();
}

}  // namespace z27
