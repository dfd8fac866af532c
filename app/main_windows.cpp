// The program's entry on Windows, its composition root: builds the Windows platform's
// objects and runs the program over them. The only arguments it knows are --help, its
// Windows form /?, and --version; it ignores others.
#include "app/program_assembly.h"
#include "app/program_options.h"
#include "platform/windows/console_guard.h"
#include "platform/windows/program_screen.h"
#include "platform/windows/windows_file_system.h"
#include "platform/windows/windows_process.h"
#include "platform/windows/windows_system.h"

namespace {

// Windows programs give their help for /?. The zip holds no manual page: its README.txt
// beside z27.exe is the documentation.
constexpr z27::HelpConventions kWindowsHelp{"/?", "README.txt, which comes with z27.exe"};

}  // namespace

int main(int argc, char** argv) {
  using namespace z27;
  if (const std::optional<int> code = AnswerOptions(argc, argv, kWindowsHelp)) return *code;

  windows::InstallConsoleGuard();
  windows::WindowsScreen screen = windows::OpenScreen();
  windows::StandardOutput standardOutput;
  windows::StandardInput standardInput;
  windows::WindowsFileSystem fileSystem;
  windows::WindowsProcess processes;
  return RunProgram(PlatformParts{screen, standardOutput, standardInput, fileSystem, processes});
}
