#include "platform/posix/program_screen.h"

#include <utility>

#include "platform/posix/posix_system.h"
#include "platform/posix/terminal_guard.h"
#include "platform/posix/terminal_keys.h"
#include "platform/posix/user_locale.h"
#include "platform/posix/window_size.h"

namespace z27::posix {

std::unique_ptr<KeySource> PosixScreen::Keys(std::function<void()> presentAgain) const {
  if (!decoder_ || !startUp_.inputIsConsole) return nullptr;
  return std::make_unique<TerminalKeys>(*terminal_, *decoder_, std::move(presentAgain));
}

PosixScreen OpenScreen() {
  PosixScreen screen;
  screen.startUp_.inputIsConsole = IsTerminal(0);
  screen.startUp_.outputIsConsole = IsTerminal(1);
  // The guard's changes up to raw mode in one hold of the signals.
  GuardChanges changes;
  screen.terminal_ =
      OpenProgramTerminal(screen.startUp_.inputIsConsole, screen.startUp_.outputIsConsole);
  if (!screen.terminal_) return screen;  // in memory only
  PosixTerminal& terminal = *screen.terminal_;

  bool utf8 = UserLocaleIsUtf8();
  std::optional<ByteCharacters> bytes = utf8 ? std::nullopt : UserByteCharacters();
  auto description = TerminfoDescription::Load(nullptr, terminal.OutputFd(), utf8, bytes);
  // A terminal type that the database does not know still gets a screen: every
  // terminal of today understands the vt100's controls.
  if (!description) {
    description = TerminfoDescription::Load("vt100", terminal.OutputFd(), utf8, bytes);
  }
  if (description) {
    terminal.SetUntoldSize(UntoldWindowSize(description->Lines(), description->Columns()));
  }
  if (description && !description->AddressesCursor()) {
    // A terminal that cannot address its cursor (TERM=dumb) shows no screen: it is a
    // teletype, and standard input and output on it count as redirected (lines of text,
    // answers read as lines in the terminal's own mode). Its width still decides the
    // layout of the printed lines, and it stays the terminal that the command gets.
    if (screen.startUp_.inputIsConsole) TreatInterruptAsBreak();  // the answer is typed there
    screen.size_ = LineModelSizeFor(terminal.Size());
    screen.startUp_.inputIsConsole = false;
    screen.startUp_.outputIsConsole = false;
    return screen;
  }
  screen.modes_ = &terminal;
  screen.size_ = ModelSizeFor(terminal.Size());
  if (!screen.size_ || !description) return screen;

  SetRestoreBytes(description->RestoreBytes());
  terminal.SetKeypadStrings(description->KeypadTransmit(), description->KeypadLocal());
  changes.End();
  terminal.EnterRawMode();
  screen.renderer_ = std::make_unique<Renderer>(terminal, *description);
  screen.display_ = screen.renderer_.get();
  if (screen.startUp_.inputIsConsole) {
    const TerminfoDescription& strings = *description;
    screen.decoder_ = std::make_unique<KeyDecoder>(
        [&strings](std::string_view name) { return strings.KeyString(name); }, utf8, bytes);
  }
  screen.description_ = std::move(description);
  return screen;
}

}  // namespace z27::posix
