// The program as a composition root assembles it, over a platform of test doubles: the
// ends that a window of the program's own must hold open until a key, and those that
// end at once.
#include "app/program_assembly.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/fake_terminal.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/screen_double.h"
#include "tests/support/screen_dump.h"
#include "tests/support/scripted_program.h"
#include "tests/support/string_sink.h"

namespace z27 {
namespace {

using Names = std::vector<std::string>;

const std::string kPrompt = "Hit any key to return to system";
const std::string kNoGame =
    "\nNo GOLF.EXE file was found, this program must be run in\n"
    "the directory that contains GOLF.EXE and the courses.\n\n";
const std::string kNoCourses =
    "No ZAVO-27 courses were found, this program must be run in\n"
    "the directory that contains the .Z20 or Z27 courses.\n";
const std::string kTooSmall = "Z27 needs a terminal of at least 40 x 4 characters\n";

// The console's keyboard: the keys of the answer, then any key for as many waits as
// come after them, which it counts.
class Keyboard : public KeySource {
 public:
  PcKey ReadKey() override {
    if (answer.empty()) {
      ++waits;
      return PcKey{'x', 0x2D};
    }
    PcKey key = answer.front();
    answer.erase(answer.begin());
    return key;
  }
  bool KeyWaiting() override { return !answer.empty(); }
  // The keys of the answer are typed after the wait began: nothing is typed ahead.
  void DiscardTypeAhead() override {}
  void Pause(std::chrono::milliseconds) override {}  // no time passes in the tests

  std::vector<PcKey> answer;
  int waits = 0;
};

// The same keyboard for the program, which owns what the screen's Keys gives.
class KeysOf : public KeySource {
 public:
  explicit KeysOf(KeySource& keys) : keys_(keys) {}
  PcKey ReadKey() override { return keys_.ReadKey(); }
  bool KeyWaiting() override { return keys_.KeyWaiting(); }
  void DiscardTypeAhead() override { keys_.DiscardTypeAhead(); }
  void Pause(std::chrono::milliseconds time) override { keys_.Pause(time); }

 private:
  KeySource& keys_;
};

// The console's window: the rows that it showed last, without their trailing blanks,
// each with a line feed.
class Window : public Display {
 public:
  void Present(Screen& screen) override {
    shown.clear();
    for (int row = 1; row <= screen.Height(); ++row) shown += TrimmedScreenRow(screen, row) + "\n";
    screen.MarkShown();
  }
  void Bell() override {}
  void AssumeShown(Screen& screen) override { screen.MarkShown(); }

  std::string shown;
};

struct ConsoleCase {
  const char* name;
  int processes;
  StartUpRecord startUp;  // which standard handles are the console
  bool waits;             // whether an end after a message on standard output waits for a key
  bool tooSmallWaits;     // whether the end after the message on standard error does
};

// A window of its own (1 process) with the keys from it waits after a message that it
// shows; a message in a file is not in the window, and the key prompt stays out of the
// file. A console shared with the command prompt (3), a terminal that counts none (0)
// and keys from elsewhere do not wait.
const ConsoleCase kConsoleCases[] = {
    {"alone on the console", 1, {true, true, true}, true, true},
    {"alone, output redirected", 1, {true, false, true}, false, true},
    {"alone, error redirected", 1, {true, true, false}, true, false},
    {"alone, output and error redirected", 1, {true, false, false}, false, false},
    {"a shared console", 3, {true, true, true}, false, false},
    {"a terminal without a count", 0, {true, true, true}, false, false},
    {"alone, input redirected", 1, {false, true, true}, false, false},
};

// A platform of doubles: a console with the case's process count, standard input the
// console's keys or, redirected, `input`, standard output the console's window or,
// redirected, `output`, the directory in memory.
struct Platform {
  Platform(const Names& names, const ConsoleCase& console, std::string input = {})
      : startUp(console.startUp), bytes(std::move(input)) {
    for (const std::string& name : names) files.Add(name);
    terminal.processes = console.processes;
  }

  PlatformParts Parts(std::optional<ModelSize> size = ModelSize{}) {
    screen = std::make_unique<ScreenDouble>(size, &window, startUp, &terminal,
                                            [this] { return std::make_unique<KeysOf>(keyboard); });
    return PlatformParts{*screen, output, bytes, files, processes};
  }

  // What standard output shows: the window, or the file it is redirected into.
  const std::string& Shown() const { return startUp.outputIsConsole ? window.shown : output.text; }

  StartUpRecord startUp;
  Window window;
  Log log;
  LoggingTerminal terminal{log};
  Keyboard keyboard;
  StringSink output;
  StringBytes bytes;
  MemoryFileSystem files;
  RecordingProcesses processes;
  std::unique_ptr<ScreenDouble> screen;
};

std::string Waited(bool waits) { return waits ? "\n" + kPrompt + "\n" : ""; }

// `text` without the line ends at its end: the window's blank rows below the text.
std::string Trimmed(std::string text) {
  while (text.ends_with('\n')) text.pop_back();
  return text;
}

TEST(WindowOfItsOwn, TheDiscoveryMessagesWaitForAKeyThere) {
  struct Directory {
    Names names;
    std::string message;
  } directories[] = {
      {{"A.Z27", "B.Z20"}, kNoGame},
      {{"GOLF.EXE", "A.Z30"}, kNoCourses},
  };
  for (const Directory& directory : directories) {
    for (const ConsoleCase& console : kConsoleCases) {
      Platform platform(directory.names, console);
      EXPECT_EQ(RunProgram(platform.Parts()), 0) << console.name;
      EXPECT_TRUE(
          Trimmed(platform.Shown()).ends_with(Trimmed(directory.message + Waited(console.waits))))
          << console.name << ": " << platform.Shown();
      EXPECT_EQ(platform.keyboard.waits, console.waits ? 1 : 0) << console.name;
      EXPECT_EQ(platform.files.Names(), directory.names) << console.name;
      EXPECT_EQ(platform.log.back(), "cooked") << console.name;
    }
  }
}

TEST(WindowOfItsOwn, TheReturnFromTheGameEndsAtOnce) {
  for (const ConsoleCase& console : kConsoleCases) {
    Platform platform({"GOLF.EXE", "A.Z20"}, console, "1\n");
    platform.keyboard.answer = {PcKey{'1', 0x02}, PcKey{'\r', 0x1C}};
    EXPECT_EQ(RunProgram(platform.Parts()), 0) << console.name;
    EXPECT_EQ(platform.processes.started, Names{"/C GOLF"}) << console.name;
    EXPECT_EQ(platform.files.Names(), (Names{"GOLF.EXE", "A.Z27"})) << console.name;
    EXPECT_EQ(platform.Shown().find(kPrompt), std::string::npos) << console.name;
    EXPECT_EQ(platform.keyboard.waits, 0) << console.name;
  }
}

TEST(WindowOfItsOwn, AScreenTooSmallWaitsForAKeyThereAfterItsMessage) {
  for (const ConsoleCase& console : kConsoleCases) {
    Platform platform({"GOLF.EXE", "A.Z27"}, console);
    StringSink errors;
    EXPECT_EQ(EndOnTooSmall(platform.Parts(std::nullopt), errors), 0) << console.name;
    EXPECT_EQ(errors.text, kTooSmall + Waited(console.tooSmallWaits)) << console.name;
    EXPECT_EQ(platform.Shown(), "") << console.name;
    EXPECT_EQ(platform.keyboard.waits, console.tooSmallWaits ? 1 : 0) << console.name;
    EXPECT_EQ(platform.files.Names(), (Names{"GOLF.EXE", "A.Z27"})) << console.name;
  }
}

}  // namespace
}  // namespace z27
