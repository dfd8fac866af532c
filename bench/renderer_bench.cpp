// How many bytes and write calls the renderer needs to put the console's screens on an
// 80 x 25 xterm-256color terminal, scene by scene, against the fewest bytes possible;
// and the program's peak memory while it waits for a key, beside that of `true`.
//
// Each scene prepares a screen (shown already, so that the renderer knows what the
// terminal shows), then acts on the console and presents once; only the output of the
// act is counted. A scene passes when its bytes are at most target times its minimum
// (or reference) and it needed at most one write.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix/posix_terminal.h"
#include "services/console/renderer.h"
#include "services/console/text_console.h"

namespace z27 {
namespace {

class CountingDevice : public TerminalDevice {
 public:
  bool Write(std::string_view bytes) override {
    bytes_ += bytes.size();
    ++writes_;
    return true;
  }
  TerminalSize Size() override { return TerminalSize{25, 80}; }
  bool TakeResized() override { return false; }
  int ReadByte(int) override { return kGone; }
  void EnterRawMode() override {}
  void LeaveRawMode() override {}
  std::optional<TerminalPosition> QueryCursorPosition(int) override { return std::nullopt; }
  void Reset() { bytes_ = writes_ = 0; }
  long Bytes() const { return bytes_; }
  long Writes() const { return writes_; }

 private:
  long bytes_ = 0;
  long writes_ = 0;
};

// One console on one renderer on the counting device.
struct Bench {
  explicit Bench(const TerminalDescription& description)
      : description(description), renderer(device, description),
        console(ConsoleSetup{80, 25, &renderer, nullptr}) {}
  const TerminalDescription& description;
  CountingDevice device;
  Renderer renderer;
  TextConsole console;
};

// --- What the scenes draw ---------------------------------------------------------------

std::string TextLine(int n) {
  static const char* kWords[] = {"course", "green", "fairway", "bunker", "tee", "par",
                                 "eagle", "birdie", "rough", "hole", "flag", "club"};
  std::string line;
  for (int i = 0; line.size() < 80; ++i) {
    line += kWords[(n * 7 + i * 5) % 12];
    line += ' ';
  }
  return line.substr(0, 80 - (n % 4) * 6);
}

void FullScreenOfText(TextConsole& console) {
  console.ClearScreen();
  for (int row = 1; row <= 24; ++row) {
    console.PrintText(TextLine(row));
    if (row < 24) console.EndLine();
  }
}

void CourseMenu(TextConsole& console, int courses) {
  console.ClearScreen();
  console.TabToColumn(15);
  console.PrintText("");
  console.PrintText("Z27.EXE; version 2.2, compiled with Brosca 4.0");
  console.EndLine();
  console.PrintText("");
  console.EndLine();
  console.TabToColumn(5);
  console.PrintText("");
  console.PrintText("                   Menu of available ZAVO-27 Golf Courses");
  console.EndLine();
  console.TabToColumn(5);
  console.PrintText("");
  console.PrintText(std::string(76, '~'));
  console.EndLine();
  for (int i = 1; i <= courses; i += 5) {
    int cells = std::min(5, courses - i + 1);
    for (int first = 0; first < cells; first += 2) {
      console.PrintUsing("\\\\### - \\      \\");
      for (int cell = first; cell < std::min(first + 2, cells); ++cell) {
        char name[16];
        std::snprintf(name, sizeof name, "C%04d   .Z20", i + cell);
        console.PrintText("");
        console.PrintInteger(static_cast<int16_t>(i + cell));
        console.PrintText(name);
      }
      if (first + 2 < cells) {
        console.EndStatement();
      } else {
        console.EndLine();
      }
    }
  }
  console.PrintText("");
  console.EndLine();
}

void Prompt(TextConsole& console) {
  int row = console.CursorRow();
  console.MoveCursor(static_cast<int16_t>(row), 1);
  console.WriteToScreen("      Enter the number of the course you wish to play => ");
}

// --- The scenes -------------------------------------------------------------------------

struct Scene {
  const char* name;
  std::function<void(Bench&)> prepare;  // shown before the measured act
  std::function<void(Bench&)> act;      // the measured operations; a Present follows
  std::function<long(Bench&)> minimum;  // the fewest bytes possible, or the reference
  double target;                        // at most target times the minimum
};

// The visible characters that differ from `before`, plus one cursor address per run of
// changed cells, a run being a row's stretch from its first to its last changed cell
// (the blanks inside a line of text count as part of its run, and cost nothing).
long CharactersAndAddresses(const Screen& screen, const Screen& before,
                            const TerminalDescription& d) {
  long total = 0;
  for (int row = 1; row <= screen.Height(); ++row) {
    bool inRow = false;
    for (int column = 1; column <= screen.Width(); ++column) {
      const Cell& cell = screen.At(row, column);
      if (cell == before.At(row, column)) continue;
      if (!inRow) total += static_cast<long>(d.CursorAddress(row, column).size());
      inRow = true;
      if (cell.code != ' ') total += static_cast<long>(d.Glyph(cell.code).size());
    }
  }
  return total;
}

long FullScreenBytes(const TerminalDescription& description) {
  Bench reference(description);
  FullScreenOfText(reference.console);
  reference.console.Present();
  return reference.device.Bytes();
}

std::vector<Scene> Scenes(const TerminalDescription& description) {
  static Screen blank(80, 25);
  return {
      {"full screen of text",
       [](Bench& b) { b.console.Present(); },
       [](Bench& b) { FullScreenOfText(b.console); },
       [](Bench& b) { return CharactersAndAddresses(b.console.screen(), blank, b.description); },
       1.15},
      {"scroll of the scroll area",
       [](Bench& b) {
         FullScreenOfText(b.console);
         b.console.Present();
       },
       [](Bench& b) {
         b.console.EndLine();
         b.console.PrintText("one more line at the bottom");
       },
       [](Bench& b) {
         const TerminalDescription& d = b.description;
         return static_cast<long>(d.ScrollRegion(1, 24).size() + d.CursorAddress(24, 1).size() +
                                  d.ScrollForward().size() + d.ScrollRegion(1, 25).size() +
                                  d.CursorAddress(24, 1).size() + 27);
       },
       1.15},
      {"clear, then the same text again",
       [](Bench& b) {
         FullScreenOfText(b.console);
         b.console.Present();
       },
       [](Bench& b) { FullScreenOfText(b.console); },
       [&description](Bench&) { return FullScreenBytes(description); },
       0.05},
      {"100-course menu, first frame",
       [](Bench&) {},
       [](Bench& b) {
         CourseMenu(b.console, 100);
         Prompt(b.console);
       },
       [](Bench&) { return 1597L; },
       1.10},
      {"85-course menu, first frame",
       [](Bench&) {},
       [](Bench& b) {
         CourseMenu(b.console, 85);
         Prompt(b.console);
       },
       [](Bench&) { return 1436L; },
       1.10},
      {"typing one character at the prompt",
       [](Bench& b) {
         CourseMenu(b.console, 100);
         Prompt(b.console);
         b.console.ShowCursor(CursorShape::Underline);
         b.console.Present();
       },
       [](Bench& b) {
         b.console.PutChar('4');  // hides the cursor, as every output does
         b.console.ShowCursor(CursorShape::Underline);
       },
       [](Bench&) { return 1L; },
       1.00},
  };
}

bool RunScene(const Scene& scene, const TerminalDescription& description) {
  Bench bench(description);
  scene.prepare(bench);
  bench.device.Reset();
  scene.act(bench);
  bench.console.Present();
  long minimum = scene.minimum(bench);
  double ratio = minimum > 0 ? static_cast<double>(bench.device.Bytes()) / minimum : 0;
  bool pass = ratio <= scene.target && bench.device.Writes() <= 1;
  std::printf("%-34s %7ld %6ld %8ld %7.3f %7.2f  %s\n", scene.name, bench.device.Bytes(),
              bench.device.Writes(), minimum, ratio, scene.target, pass ? "PASS" : "FAIL");
  return pass;
}

// --- Peak memory --------------------------------------------------------------------------

// The peak resident memory in KiB of `program` run in `directory` on a fresh
// pseudo-terminal, ended by SIGTERM once it has been silent for half a second (it then
// waits for a key) or after five seconds; -1 when it cannot be started.
long PeakMemoryWhileWaiting(const char* program, const char* directory) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
  const char* slaveName = ptsname(master);
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    int slave = open(slaveName, O_RDWR);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (directory != nullptr && chdir(directory) != 0) _exit(127);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  long silentMs = 0;
  for (long waitedMs = 0; silentMs < 500 && waitedMs < 5000; waitedMs += 50) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      pid = -pid;  // ended by itself
      break;
    }
    fd_set set;
    FD_ZERO(&set);
    FD_SET(master, &set);
    timeval wait{0, 50000};
    char buffer[4096];
    if (select(master + 1, &set, nullptr, nullptr, &wait) > 0 &&
        read(master, buffer, sizeof buffer) > 0) {
      silentMs = 0;
    } else {
      silentMs += 50;
    }
  }
  rusage usage{};
  int status = 0;
  if (pid > 0) {
    kill(pid, SIGTERM);
    wait4(pid, &status, 0, &usage);
  } else {
    // Already reaped above without its usage: the children's total holds it.
    getrusage(RUSAGE_CHILDREN, &usage);
  }
  close(master);
  return usage.ru_maxrss;
}

// TODO(lead): a game directory with GOLF and 100 courses, so that build/z27 shows the
// menu and waits for the answer; measured here only when build/z27 exists.
void ReportPeakMemory() {
  char directory[] = "/tmp/z27-bench-XXXXXX";
  if (mkdtemp(directory) == nullptr) return;
  std::string base = directory;
  std::vector<std::string> files = {"GOLF.EXE"};
  for (int n = 1; n <= 100; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "C%04d.Z20", n);
    files.push_back(name);
  }
  for (const std::string& file : files) close(open((base + "/" + file).c_str(), O_CREAT | O_WRONLY, 0644));
  long trueKiB = PeakMemoryWhileWaiting("/bin/true", nullptr);
  std::printf("peak memory of true: %ld KiB\n", trueKiB);
  if (access("build/z27", X_OK) == 0) {
    char z27[4096];
    if (realpath("build/z27", z27) != nullptr) {
      long z27KiB = PeakMemoryWhileWaiting(z27, directory);
      std::printf("peak memory of z27 waiting for a key: %ld KiB (%.2f x true)\n", z27KiB,
                  trueKiB > 0 ? static_cast<double>(z27KiB) / trueKiB : 0.0);
    }
  } else {
    std::printf("peak memory of z27: build/z27 not found (run from the source root)\n");
  }
  for (const std::string& file : files) unlink((base + "/" + file).c_str());
  rmdir(directory);
}

}  // namespace
}  // namespace z27

int main() {
  auto description = z27::posix::TerminfoDescription::Load("xterm-256color", STDOUT_FILENO, true);
  if (description == nullptr) {
    std::fprintf(stderr, "renderer_bench: the terminal database has no xterm-256color\n");
    return 1;
  }
  std::printf("%-34s %7s %6s %8s %7s %7s\n", "scene", "bytes", "writes", "minimum", "ratio",
              "target");
  bool allPass = true;
  for (const z27::Scene& scene : z27::Scenes(*description)) {
    allPass = z27::RunScene(scene, *description) && allPass;
  }
  z27::ReportPeakMemory();
  return allPass ? 0 : 1;
}
