#include "platform/windows/program_screen.h"

#include <windows.h>

#include <utility>

#include "platform/windows/console_guard.h"
#include "platform/windows/console_keys.h"
#include "platform/windows/windows_system.h"

namespace z27::windows {

std::unique_ptr<KeySource> WindowsScreen::Keys(std::function<void()> presentAgain) const {
  // A window too small for the screen still has its keys: the end may wait for one.
  if (!console_ || !startUp_.inputIsConsole) return nullptr;
  return std::make_unique<ConsoleKeys>(console_->Input(), std::move(presentAgain));
}

WindowsScreen OpenScreen() {
  WindowsScreen screen;
  screen.startUp_.inputIsConsole = IsConsole(STD_INPUT_HANDLE);
  screen.startUp_.outputIsConsole = IsConsole(STD_OUTPUT_HANDLE);
  screen.startUp_.errorIsConsole = IsConsole(STD_ERROR_HANDLE);
  screen.console_ = ConsoleDevice::Open();
  if (!screen.console_) return screen;  // in memory only
  ConsoleDevice& console = *screen.console_;
  screen.modes_ = &console;
  // Ctrl-C and Ctrl-Break are keys: of the answer line, and of the wait for a key at the
  // end, which a window too small for the screen may have too.
  if (screen.startUp_.inputIsConsole) SetBreakIsKey(true);
  screen.size_ = ModelSizeFor(console.Size());
  if (!screen.size_) return screen;
  console.EnterRawMode();
  screen.port_ = std::make_unique<Win32ScreenPort>(console.Output());
  screen.consoleDisplay_ = std::make_unique<ConsoleDisplay>(*screen.port_, console.StartAttribute(),
                                                            console.StartCursorSize());
  screen.display_ = screen.consoleDisplay_.get();
  return screen;
}

}  // namespace z27::windows
