// The program's entry on a POSIX system, its composition root: opens the terminal,
// builds the POSIX platform's objects and runs the program over them. The only
// arguments it knows are --help and --version; it ignores others.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/program_assembly.h"
#include "app/program_options.h"
#include "platform/posix/key_decoder.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_process.h"
#include "platform/posix/posix_system.h"
#include "platform/posix/posix_terminal.h"
#include "platform/posix/standard_handles.h"
#include "platform/posix/terminal_guard.h"
#include "platform/posix/terminal_keys.h"
#include "platform/posix/terminfo_description.h"
#include "platform/posix/user_locale.h"
#include "platform/posix/window_size.h"
#include "platform/screen_size.h"
#include "services/console/renderer.h"

int main(int argc, char** argv) {
  using namespace z27;
  posix::OpenClosedStandardHandles();
  if (AnswerOptions(argc, argv)) return 0;

  posix::InstallSignalHandlers();
  StartUpRecord startUp{posix::IsTerminal(0), posix::IsTerminal(1)};

  // The screen: on the terminal when there is one, in memory only otherwise.
  std::unique_ptr<posix::PosixTerminal> terminal = posix::OpenProgramTerminal();
  ModelSize size;
  bool utf8 = false;
  std::unique_ptr<posix::TerminfoDescription> description;
  std::unique_ptr<Renderer> renderer;
  bool teletype = false;
  if (terminal) {
    utf8 = posix::UserLocaleIsUtf8();
    description = posix::TerminfoDescription::Load(nullptr, terminal->OutputFd(), utf8);
    // A terminal type that the database does not know still gets a screen: every
    // terminal of today understands the vt100's controls.
    if (!description) {
      description = posix::TerminfoDescription::Load("vt100", terminal->OutputFd(), utf8);
    }
    // A terminal that cannot address its cursor (TERM=dumb) shows no screen: it is a
    // teletype, and standard input and output on it count as redirected (lines of
    // text, answers read as lines in the terminal's own mode). It stays the terminal
    // that the command gets.
    teletype = description && !description->AddressesCursor();
  }
  if (teletype) {
    // Its width still decides the layout of the printed lines.
    terminal->SetUntoldSize(posix::UntoldWindowSize(description->Lines(), description->Columns()));
    size = LineModelSizeFor(terminal->Size());
    description.reset();
    startUp = StartUpRecord{false, false};
  } else if (terminal) {
    if (description) {
      terminal->SetUntoldSize(
          posix::UntoldWindowSize(description->Lines(), description->Columns()));
    }
    std::optional<ModelSize> fitted = ModelSizeFor(terminal->Size());
    if (!fitted) {
      std::fprintf(stderr, "%.*s\n", static_cast<int>(kTooSmallMessage.size()),
                   kTooSmallMessage.data());
      return 0;
    }
    size = *fitted;
    if (description) {
      posix::SetRestoreBytes(description->RestoreBytes());
      terminal->SetKeypadStrings(description->KeypadTransmit(), description->KeypadLocal());
      terminal->EnterRawMode();
      renderer = std::make_unique<Renderer>(*terminal, *description);
    }
  }

  posix::StandardOutputSink standardOutput;
  posix::StandardInputBytes standardInput;

  // The terminal's keys: decoded by the terminal database's key strings.
  std::unique_ptr<posix::KeyDecoder> decoder;
  std::function<std::unique_ptr<KeySource>(TextConsole&)> makeKeys;
  if (terminal && description && startUp.inputIsConsole) {
    decoder = std::make_unique<posix::KeyDecoder>(
        [&](std::string_view name) { return description->KeyString(name); }, utf8);
    makeKeys = [&](TextConsole& console) -> std::unique_ptr<KeySource> {
      return std::make_unique<posix::TerminalKeys>(*terminal, *decoder,
                                                   [&console] { console.Present(); });
    };
  }

  posix::PosixFileSystem fileSystem;
  posix::PosixProcess processes(terminal ? terminal->InputFd() : -1);

  return RunProgram(PlatformParts{size, renderer.get(), startUp, standardOutput, standardInput,
                                  std::move(makeKeys), fileSystem, processes,
                                  teletype ? nullptr : terminal.get()});
}
