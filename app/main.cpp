// The program's entry: builds the services over the POSIX platform and runs the course
// selection. The only arguments it knows are --help and --version; it ignores others.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/course_selection.h"
#include "app/program_options.h"
#include "platform/posix/key_decoder.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_keys.h"
#include "platform/posix/posix_process.h"
#include "platform/posix/posix_system.h"
#include "platform/posix/posix_terminal.h"
#include "platform/posix/terminal_guard.h"
#include "services/console/answer_input.h"
#include "services/console/renderer.h"
#include "services/console/text_console.h"
#include "services/files/directory_search.h"
#include "services/files/rename_file.h"
#include "services/system/program_end.h"
#include "services/system/run_command.h"

// The objects are built in order of dependence, since later ones hold pointers or references to
// earlier ones. The selection comes last, when everything it reaches exists.
int main(int argc, char** argv) {
  using namespace z27;
  // Options are answered before the terminal is opened or changed.
  if (AnswerOptions(argc, argv)) return 0;

  posix::InstallSignalHandlers();
  const StartUpRecord startUp{posix::IsTerminal(0), posix::IsTerminal(1)};

  // The screen: on the terminal when there is one, in memory only otherwise.
  std::unique_ptr<posix::PosixTerminal> terminal = posix::OpenProgramTerminal();
  posix::ModelSize size;
  bool utf8 = false;
  std::unique_ptr<posix::TerminfoDescription> description;
  std::unique_ptr<Renderer> renderer;
  if (terminal) {
    // The size is checked before raw mode is entered, so a window that is too small gets its
    // message in the terminal's own mode and nothing has to be restored.
    std::optional<posix::ModelSize> fitted = posix::ModelSizeFor(terminal->Size());
    if (!fitted) {
      std::fprintf(stderr, "%.*s\n", static_cast<int>(posix::kTooSmallMessage.size()),
                   posix::kTooSmallMessage.data());
      return 0;
    }
    size = *fitted;
    utf8 = posix::UseUserLocaleIsUtf8();
    description = posix::TerminfoDescription::Load(nullptr, terminal->OutputFd(), utf8);
    // A terminal type that the database does not know still gets a screen: every
    // terminal of today understands the vt100's controls.
    if (!description) {
      description = posix::TerminfoDescription::Load("vt100", terminal->OutputFd(), utf8);
    }
    if (description) {
      // The restore bytes are set before the terminal's mode changes, so there is no time in raw
      // mode without them.
      posix::SetRestoreBytes(description->RestoreBytes());
      terminal->EnterRawMode();
      renderer = std::make_unique<Renderer>(*terminal, *description);
    }
  }

  posix::StandardOutputSink standardOutput;
  posix::StandardInputBytes standardInput;
  // Without a renderer the screen exists in memory only. The sink is passed only when standard
  // output is not a terminal.
  TextConsole console(ConsoleSetup{size.width, size.height, renderer.get(),
                                   startUp.outputIsConsole ? nullptr : &standardOutput});

  std::unique_ptr<KeyDecoder> decoder;
  std::unique_ptr<TerminalKeys> keys;
  // Keys need a terminal, its key strings and an input that is not redirected. If one is missing,
  // the pointer stays null.
  if (terminal && description && startUp.inputIsConsole) {
    decoder = std::make_unique<KeyDecoder>(
        [&](std::string_view name) { return description->KeyString(name); }, utf8);
    // The callbacks hold references to the console and the description, which are declared earlier
    // and so outlive the keys.
    keys = std::make_unique<TerminalKeys>(*terminal, *decoder, [&] { console.Present(); });
  }
  // Answers have one source: the keys, or standard input when there are none.
  AnswerInput answers(console, keys.get(), keys ? nullptr : &standardInput);

  PosixFileSystem fileSystem;
  DirectorySearch search(fileSystem);
  FileRenamer files(fileSystem);
  // -1 takes the place of a descriptor when there is no terminal.
  posix::PosixProcess processes(terminal ? terminal->InputFd() : -1);
  CommandLauncher commands(CommandLauncherSetup{console, terminal.get(), processes});
  posix::PosixSystemPort system(startUp.outputIsConsole ? nullptr : &standardOutput);
  ProgramEnd end(ProgramEndSetup{console, keys.get(), terminal.get(), system, startUp});

  CourseSelection selection(Services{console, search, files, answers, commands, end});
  selection.Run();
}
