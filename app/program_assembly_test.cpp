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

  std::vector<PcKey> answer;
  int waits = 0;
};

// The same keyboard for the program, which owns what makeKeys gives.
class KeysOf : public KeySource {
 public:
  explicit KeysOf(KeySource& keys) : keys_(keys) {}
  PcKey ReadKey() override { return keys_.ReadKey(); }
  bool KeyWaiting() override { return keys_.KeyWaiting(); }
  void DiscardTypeAhead() override { keys_.DiscardTypeAhead(); }

 private:
  KeySource& keys_;
};

struct ConsoleCase {
  const char* name;
  int processes;
  bool inputIsConsole;
  bool waits;  // whether an end after a message waits for a key
};

// A window of its own (1 process) with the keys from it waits; a console shared with
// the command prompt (3), a terminal that counts none (0) and keys from elsewhere do
// not.
const ConsoleCase kConsoleCases[] = {
    {"alone on the console", 1, true, true},
    {"a shared console", 3, true, false},
    {"a terminal without a count", 0, true, false},
    {"alone, input redirected", 1, false, false},
};

// A platform of doubles: a console with the case's process count, standard input the
// console's keys or, redirected, `input`, standard output redirected (into `output`),
// the directory in memory.
struct Platform {
  Platform(const Names& names, const ConsoleCase& console, std::string input = {})
      : inputIsConsole(console.inputIsConsole), bytes(std::move(input)) {
    for (const std::string& name : names) files.Add(name);
    terminal.processes = console.processes;
  }

  PlatformParts Parts(std::optional<ModelSize> size = ModelSize{}) {
    auto makeKeys = [this](TextConsole&) -> std::unique_ptr<KeySource> {
      return std::make_unique<KeysOf>(keyboard);
    };
    return PlatformParts{size,   nullptr,   StartUpRecord{inputIsConsole, false},
                         output, bytes,     makeKeys,
                         files,  processes, &terminal};
  }

  bool inputIsConsole;
  Log log;
  LoggingTerminal terminal{log};
  Keyboard keyboard;
  StringSink output;
  StringBytes bytes;
  MemoryFileSystem files;
  RecordingProcesses processes;
};

std::string Waited(const ConsoleCase& console) {
  return console.waits ? "\n" + kPrompt + "\n" : "";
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
      EXPECT_TRUE(platform.output.text.ends_with(directory.message + Waited(console)))
          << console.name << ": " << platform.output.text;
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
    EXPECT_EQ(platform.output.text.find(kPrompt), std::string::npos) << console.name;
    EXPECT_EQ(platform.keyboard.waits, 0) << console.name;
  }
}

TEST(WindowOfItsOwn, AScreenTooSmallWaitsForAKeyThereAfterItsMessage) {
  for (const ConsoleCase& console : kConsoleCases) {
    Platform platform({"GOLF.EXE", "A.Z27"}, console);
    StringSink errors;
    EXPECT_EQ(EndOnTooSmall(platform.Parts(std::nullopt), errors), 0) << console.name;
    EXPECT_EQ(errors.text, kTooSmall + Waited(console)) << console.name;
    EXPECT_EQ(platform.output.text, "") << console.name;
    EXPECT_EQ(platform.keyboard.waits, console.waits ? 1 : 0) << console.name;
    EXPECT_EQ(platform.files.Names(), (Names{"GOLF.EXE", "A.Z27"})) << console.name;
  }
}

}  // namespace
}  // namespace z27
