/*
 * Tests the command launch without starting a process or needing a real terminal. The fake process
 * port and the logging terminal write to one shared log, so a test can compare the order of the
 * steps across both. The console is a real one, and its position and cursor are checked after the
 * launch, while the fake port notes them at the moment the command would run. Errors are caught
 * and handed back as values, so number and place can be examined.
 */
#include "services/system/command_launcher.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "services/errors/run_time_error.h"
#include "tests/support/fake_terminal.h"

namespace z27 {
namespace {

// Stands in for the interpreter: notes the state of the console, keeps the argument text and
// answers with the outcome the test has set.
class FakeProcesses : public ProcessPort {
 public:
  FakeProcesses(Log& log, const TextConsole& console) : log_(log), console_(console) {}
  StartOutcome RunInterpreter(std::string_view argumentText) override {
    // What the command finds: the console's cursor shown where the output stands.
    const Screen& screen = console_.screen();
    log_.push_back("run, cursor " + std::string(screen.cursorVisible ? "shown" : "hidden") +
                   " at " + std::to_string(screen.cursor.row) + "," +
                   std::to_string(screen.cursor.column));
    // Copied, because the view points into a string local to RunCommand, which is gone when the
    // test looks.
    started = std::string(argumentText);
    return outcome;
  }
  StartOutcome outcome = StartOutcome::Ran;
  std::optional<std::string> started;  // the argument text of the last start

 private:
  Log& log_;
  const TextConsole& console_;
};

struct Position {
  int row;
  int column;
  friend bool operator==(const Position&, const Position&) = default;
};

class RunCommandTest : public ::testing::Test {
 protected:
  RunCommandTest() {
    console.HideKeyLine();
    console.ClearScreen();
  }
  // Runs the command; gives the run-time error it ended in, if any.
  std::optional<RunTimeFailure> Run(const std::string& command,
                                    std::source_location where = std::source_location::current()) {
    try {
      launcher.RunCommand(command, where);
    } catch (const RunTimeFailure& failure) {
      return failure;
    }
    return std::nullopt;
  }
  // Turns the console's position into a type that EXPECT_EQ can compare.
  Position At() const { return {console.Position().row, console.Position().column}; }

  // Comes before the terminal and the processes, which are built with a reference to it.
  Log log;
  TextConsole console{ConsoleSetup{}};
  LoggingTerminal terminal{log};
  FakeProcesses processes{log, console};
  CommandLauncher launcher{CommandLauncherSetup{console, &terminal, processes}};
};

TEST_F(RunCommandTest, GolfGoesToTheInterpreterAfterSlashC) {
  EXPECT_EQ(Run("GOLF"), std::nullopt);
  EXPECT_EQ(processes.started, "/C GOLF");
}

TEST_F(RunCommandTest, StepsAsideAndTakesBackInOrder) {
  console.PrintText("Enter the number ? 3");
  console.EndLine();
  terminal.answer = TerminalPosition{9, 1};  // the game printed a line
  EXPECT_EQ(Run("GOLF"), std::nullopt);
  // The printed line ended, so the command finds the cursor at 2,1. Raw mode must come back before
  // the query, and 200 is kCursorAnswerMs.
  EXPECT_EQ(log, (Log{"cooked", "run, cursor shown at 2,1", "raw", "query 200"}));
  EXPECT_EQ(At(), (Position{9, 1}));
  EXPECT_FALSE(console.screen().cursorVisible);
}

TEST_F(RunCommandTest, WithoutAnAnswerThePositionStaysAsItWasWithItsPendingWrap) {
  console.PrintText(std::string(80, '-'));
  // Column 81 of 80 means that the row is full and the wrap is still to come.
  ASSERT_EQ(At(), (Position{1, 81}));
  EXPECT_EQ(Run("GOLF"), std::nullopt);
  EXPECT_EQ(At(), (Position{1, 81}));
  console.PutChar('x');
  // The pending wrap takes place now: x lands at 2,1 and the position moves on to 2,2.
  EXPECT_EQ(At(), (Position{2, 2}));
}

TEST_F(RunCommandTest, AnAnswerBeyondTheScreenIsKeptOnIt) {
  terminal.answer = TerminalPosition{40, 120};
  EXPECT_EQ(Run("GOLF"), std::nullopt);
  // Row and column are each held to the screen: 40 becomes 25 and 120 becomes 80.
  EXPECT_EQ(At(), (Position{25, 80}));
}

TEST_F(RunCommandTest, CommandOf124CharactersRunsAndOf125IsAnIllegalFunctionCall) {
  std::string longest(124, 'G');
  EXPECT_EQ(Run(longest), std::nullopt);
  EXPECT_EQ(processes.started, "/C " + longest);
  // The limit counts the command alone; "/C " adds 3 characters to its 124.
  EXPECT_EQ(ArgumentText(longest).size(), 127u);

  // Forgets the successful run, so that the checks below see only what the refused command did.
  log.clear();
  processes.started.reset();
  // Handed in as the caller's place, so that the failure can be shown to name this spot and not
  // one inside the launcher.
  auto here = std::source_location::current();
  auto failure = Run(std::string(125, 'G'), here);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->number, 5);
  EXPECT_EQ(failure->place, PlaceOf(here));
  EXPECT_FALSE(processes.started);  // nothing ran
  EXPECT_TRUE(log.empty());         // and the terminal was not touched
}

TEST_F(RunCommandTest, RefusedStartsAreRunTimeErrorsAfterEverythingWasTakenBack) {
  struct Case {
    StartOutcome outcome;
    std::optional<int> number;
  };
  for (Case c : {Case{StartOutcome::Ran, std::nullopt}, Case{StartOutcome::OutOfMemory, 7},
                 Case{StartOutcome::Refused, 5}}) {
    log.clear();
    processes.outcome = c.outcome;
    auto failure = Run("GOLF");
    EXPECT_EQ(failure ? std::optional<int>(failure->number) : std::nullopt, c.number);
    // The query is the last terminal step of taking back. Finding it last in a log cleared for
    // this case shows that refused starts get there too.
    EXPECT_EQ(log.back(), "query 200");
  }
}

TEST_F(RunCommandTest, WorksWithoutATerminal) {
  CommandLauncher alone{CommandLauncherSetup{console, nullptr, processes}};
  console.PrintText("abc");
  alone.RunCommand("GOLF");
  // No "cooked", "raw" or "query" entry: the fixture's terminal is left alone, yet the console
  // still shows its cursor for the command.
  EXPECT_EQ(log, (Log{"run, cursor shown at 1,4"}));
  EXPECT_EQ(At(), (Position{1, 4}));
}

}  // namespace
}  // namespace z27
