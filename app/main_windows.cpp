// The program's entry on Windows, its composition root: opens the console, builds the
// Windows platform's objects and runs the program over them. The only arguments it
// knows are --help and --version; it ignores others.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "app/program_assembly.h"
#include "app/program_options.h"
#include "platform/screen_size.h"
#include "platform/windows/console_device.h"
#include "platform/windows/console_display.h"
#include "platform/windows/console_guard.h"
#include "platform/windows/console_keys.h"
#include "platform/windows/windows_file_system.h"
#include "platform/windows/windows_process.h"
#include "platform/windows/windows_system.h"

int main(int argc, char** argv) {
  using namespace z27;
  if (AnswerOptions(argc, argv)) return 0;

  windows::InstallConsoleGuard();
  const StartUpRecord startUp{windows::IsConsole(STD_INPUT_HANDLE),
                              windows::IsConsole(STD_OUTPUT_HANDLE)};

  // The screen: in the console window when there is a console, in memory only
  // otherwise.
  std::unique_ptr<windows::ConsoleDevice> console = windows::ConsoleDevice::Open();
  std::optional<ModelSize> size = ModelSize{};
  std::unique_ptr<windows::Win32ScreenPort> port;
  std::unique_ptr<windows::ConsoleDisplay> display;
  if (console) size = ModelSizeFor(console->Size());
  if (console && size) {
    console->EnterRawMode();
    port = std::make_unique<windows::Win32ScreenPort>(console->Output());
    display = std::make_unique<windows::ConsoleDisplay>(*port, console->StartAttribute(),
                                                        console->StartCursorSize());
  }

  windows::StandardOutput standardOutput;
  windows::StandardInput standardInput;

  std::function<std::unique_ptr<KeySource>(TextConsole&)> makeKeys;
  if (console && startUp.inputIsConsole) {
    windows::SetBreakIsKey(true);
    makeKeys = [&](TextConsole& screen) -> std::unique_ptr<KeySource> {
      return std::make_unique<windows::ConsoleKeys>(console->Input(),
                                                    [&screen] { screen.Present(); });
    };
  }

  windows::WindowsFileSystem fileSystem;
  windows::WindowsProcess processes;

  return RunProgram(PlatformParts{size, display.get(), startUp, standardOutput, standardInput,
                                  std::move(makeKeys), fileSystem, processes, console.get()});
}
