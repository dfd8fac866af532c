// How many bytes and write calls the renderer needs to put the console's screens on an
// 80 x 25 xterm-256color terminal, scene by scene, against the fewest bytes possible;
// the peak memory is measured by bench/startup.py.
//
// Each scene prepares a screen (shown already, so that the renderer knows what the
// terminal shows), then acts on the console and presents once; only the output of the
// act is counted. A scene passes when its bytes are at most target times its minimum
// (or reference) and it needed at most one write.
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/course_menu.h"
#include "platform/key_source.h"
#include "platform/pc_keys.h"
#include "platform/posix/renderer.h"
#include "platform/posix/terminfo_description.h"
#include "services/console/answer_input.h"
#include "services/console/text_console.h"
#include "tests/support/console_probe.h"

namespace z27 {
namespace {

class CountingDevice : public TerminalDevice {
 public:
  bool Write(std::string_view bytes) override {
    bytes_ += static_cast<long>(bytes.size());
    ++writes_;
    return true;
  }
  TerminalSize Size() override { return TerminalSize{25, 80}; }
  bool TakeResized() override { return false; }
  bool TakeResumed() override { return false; }
  int ReadByte(int) override { return kGone; }
  void Reset() { bytes_ = writes_ = 0; }
  long Bytes() const { return bytes_; }
  long Writes() const { return writes_; }

 private:
  long bytes_ = 0;
  long writes_ = 0;
};

// One console on one renderer on the counting device.
struct Bench {
  explicit Bench(const TerminalDescription& terminal)
      : description(terminal),
        renderer(device, terminal),
        console(ConsoleSetup{80, 25, &renderer, nullptr}) {}
  const TerminalDescription& description;
  CountingDevice device;
  posix::Renderer renderer;
  TextConsole console;
};

// --- What the scenes draw ---------------------------------------------------------------

std::string TextLine(int n) {
  static const char* kWords[] = {"course", "green",  "fairway", "bunker", "tee",  "par",
                                 "eagle",  "birdie", "rough",   "hole",   "flag", "club"};
  std::string line;
  for (int i = 0; line.size() < 80; ++i) {
    line += kWords[(n * 7 + i * 5) % 12];
    line += ' ';
  }
  return line.substr(0, static_cast<size_t>(80 - (n % 4) * 6));
}

void FullScreenOfText(TextConsole& console) {
  console.ClearScreen();
  for (int row = 1; row <= 24; ++row) {
    console.PrintText(TextLine(row));
    if (row < 24) console.EndLine();
  }
}

// The program's own menu routine, for courses C0001 upwards, on the bench's console.
void CourseMenu(TextConsole& console, int courses) {
  CourseTable table;
  for (int n = 1; n <= courses; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "C%04d   .Z20", n);
    table.slots[static_cast<size_t>(n)] = name;
  }
  table.courseCount = static_cast<int16_t>(courses);
  ShowCourseMenu(table, console);
}

void Prompt(TextConsole& console) {
  int row = console.CursorRow();
  console.MoveCursor(static_cast<int16_t>(row), 1);
  console.WriteMessage("      Enter the number of the course you wish to play => ");
}

// --- The scenes -------------------------------------------------------------------------

struct Scene {
  const char* name;
  std::function<void(Bench&)> prepare;  // shown before the measured act
  std::function<void(Bench&)> act;      // the measured operations; a Present follows
  std::function<long(Bench&)> minimum;  // the fewest bytes possible, or the reference
  double target;                        // at most target times the minimum
  long maxWrites = 1;                   // at most this many write calls
};

// Keys for the answer line, all typed ahead (so that they are waiting) or one at a
// time; records the bytes the device had received when each key was asked for.
class ScriptedKeys : public KeySource {
 public:
  ScriptedKeys(const CountingDevice& device, std::string keys, bool typedAhead)
      : device_(device), keys_(std::move(keys)), typedAhead_(typedAhead) {}
  PcKey ReadKey() override {
    bytesAtRead.push_back(device_.Bytes());
    uint8_t c = static_cast<uint8_t>(keys_[next_++]);
    return c == '\r' ? key::kEnter : PcKey{c, 0};
  }
  bool KeyWaiting() override { return typedAhead_ && next_ < keys_.size(); }
  void DiscardTypeAhead() override {}
  std::vector<long> bytesAtRead;

 private:
  const CountingDevice& device_;
  std::string keys_;
  size_t next_ = 0;
  bool typedAhead_;
};

// Types `keys` (ended by Enter) at the prompt below the menu, through the answer line.
ScriptedKeys TypeAnswer(Bench& b, std::string keys, bool typedAhead) {
  ScriptedKeys scripted(b.device, keys + "\r", typedAhead);
  AnswerInput input(b.console, &scripted, nullptr);
  input.ReadAnswer("      Enter the number of the course you wish to play => ");
  return scripted;
}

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
      {"full screen of text", [](Bench& b) { b.console.Present(); },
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
       [&description](Bench&) { return FullScreenBytes(description); }, 0.05},
      {"100-course menu, first frame", [](Bench&) {},
       [](Bench& b) {
         CourseMenu(b.console, 100);
         Prompt(b.console);
       },
       [](Bench&) { return 1597L; }, 1.10},
      {"85-course menu, first frame", [](Bench&) {},
       [](Bench& b) {
         CourseMenu(b.console, 85);
         Prompt(b.console);
       },
       [](Bench&) { return 1436L; }, 1.10},
      {"typing one character at the end of the answer",
       [](Bench& b) { CourseMenu(b.console, 100); },
       [](Bench& b) {
         // The bytes between asking for the second key and asking for the third: what
         // the second typed character cost.
         ScriptedKeys keys = TypeAnswer(b, "12", false);
         b.console.Present();  // the Enter's new line is not part of the scene
         b.device.Reset();
         b.device.Write(
             std::string(static_cast<size_t>(keys.bytesAtRead[2] - keys.bytesAtRead[1]), ' '));
       },
       [](Bench&) { return 1L; }, 4.00},
      {"pasting a line of 255 characters",
       [](Bench& b) {
         CourseMenu(b.console, 5);
         int row = b.console.CursorRow();
         b.console.MoveCursor(static_cast<int16_t>(row), 1);
         // Waiting for the answer, as the program is when the paste arrives.
         ConsoleProbe::ShowCursor(b.console, CursorShape::Underline);
         b.console.Present();
       },
       [](Bench& b) {
         // From the first key to the Enter: every key is waiting already.
         ScriptedKeys scripted(b.device, std::string(255, '7') + "\r", true);
         AnswerInput input(b.console, &scripted, nullptr);
         input.ReadAnswer("");
       },
       [](Bench&) { return 255L; }, 1.20, 16},
      {"menu drawn again after an invalid answer",
       [](Bench& b) {
         CourseMenu(b.console, 100);
         TypeAnswer(b, "abc", false);
       },
       [](Bench& b) {
         CourseMenu(b.console, 100);
         Prompt(b.console);
       },
       [&description](Bench&) {
         Bench first(description);
         CourseMenu(first.console, 100);
         Prompt(first.console);
         first.console.Present();
         return first.device.Bytes();
       },
       0.05},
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
  bool pass = ratio <= scene.target && bench.device.Writes() <= scene.maxWrites;
  std::printf("%-46s %7ld %6ld %8ld %7.3f %7.2f  %s\n", scene.name, bench.device.Bytes(),
              bench.device.Writes(), minimum, ratio, scene.target, pass ? "PASS" : "FAIL");
  return pass;
}

}  // namespace
}  // namespace z27

int main() {
  auto description = z27::posix::TerminfoDescription::Load("xterm-256color", STDOUT_FILENO, true);
  if (description == nullptr) {
    std::fprintf(stderr, "renderer_bench: the terminal database has no xterm-256color\n");
    return 1;
  }
  std::printf("%-46s %7s %6s %8s %7s %7s\n", "scene", "bytes", "writes", "minimum", "ratio",
              "target");
  bool allPass = true;
  for (const z27::Scene& scene : z27::Scenes(*description)) {
    allPass = z27::RunScene(scene, *description) && allPass;
  }
  return allPass ? 0 : 1;
}
