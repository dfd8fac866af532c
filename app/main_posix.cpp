// The program's entry on a POSIX system, its composition root: builds the POSIX
// platform's objects and runs the program over them. The only arguments it knows are
// --help and --version; it ignores others.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>

#include "app/program_assembly.h"
#include "app/program_options.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_process.h"
#include "platform/posix/posix_system.h"
#include "platform/posix/program_screen.h"
#include "platform/posix/standard_handles.h"
#include "platform/posix/terminal_guard.h"

namespace {

// --help alone, as POSIX programs take it; an installation brings the manual page.
constexpr z27::HelpConventions kPosixHelp{"", "the manual page z27(1) and the README"};

}  // namespace

// The end at an exception that nothing catches (the program throws none of its own;
// only the C++ library can, std::bad_alloc say): its what() on standard error, then
// abort, whose signal puts the terminal back. This takes the place of the C++ library's
// handler of the same name, which also names the exception's type with the demangler:
// 45 KB of code that a static program would map at every start, for a message that is
// never meant to be seen.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
  const char* what = nullptr;
  if (std::exception_ptr active = std::current_exception()) {
    try {
      std::rethrow_exception(active);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
  }
  auto say = [](const char* text) { (void)!write(2, text, std::strlen(text)); };
  if (what == nullptr) {
    say("terminate called\n");
  } else {
    say("terminate called after throwing an exception\n  what():  ");
    say(what);
    say("\n");
  }
  std::abort();
}
}  // namespace __gnu_cxx

int main(int argc, char** argv) {
  using namespace z27;
  posix::OpenClosedStandardHandles();
  // First of all, so that an option's text written into a closed pipe is a write error
  // (SIGPIPE ignored), not the end of the process by the signal. The handlers of the
  // other ending signals follow once the first frame is out (the terminal's first
  // write), at once without a screen, before a command and at the end.
  posix::InstallFirstSignalHandlers();
  if (const std::optional<int> code = AnswerOptions(argc, argv, kPosixHelp)) {
    posix::InstallHeldSignalHandlers();
    return *code;
  }

  posix::PosixScreen screen = posix::OpenScreen();
  if (screen.Display() == nullptr) posix::InstallHeldSignalHandlers();
  posix::StandardOutputSink standardOutput;
  posix::StandardInputBytes standardInput(0, 1, &standardOutput);
  posix::PosixFileSystem fileSystem;
  posix::PosixProcess processes(screen.TerminalFd());
  int code =
      RunProgram(PlatformParts{screen, standardOutput, standardInput, fileSystem, processes});
  posix::InstallHeldSignalHandlers();
  return code;
}
