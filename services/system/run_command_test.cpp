/*
 * Checks how commands are started and how the console is handed over and taken back, at three
 * levels. RunCommandTest drives the launcher with a fake process port and a logging terminal that
 * write to one shared log, so the order of their calls can be compared. Plain tests feed tables of
 * cases to the functions that build the path, arguments and environment. InGameDirectory starts
 * real processes in a temporary directory and judges them by the files their scripts leave behind.
 */
#include "services/system/run_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix/posix_process.h"
#include "services/system/run_time_error.h"
#include "tests/support/fake_terminal.h"

namespace z27 {
namespace {

// Stands in for the system: Run starts nothing, but logs the cursor as it is at that moment, keeps
// the request and returns the outcome the test has set.
class FakeProcesses : public ProcessPort {
 public:
  FakeProcesses(Log& log, const TextConsole& console) : log_(log), console_(console) {}
  std::vector<std::string> Environment() override { return environment; }
  std::string CurrentDirectory() override { return "/games/zavo"; }
  std::string DefaultSearchPath() override { return "/usr/bin:/bin"; }
  StartOutcome Run(const ProcessStart& start) override {
    // What the command finds: the console's cursor shown where the output stands.
    const Screen& screen = console_.screen();
    log_.push_back("run, cursor " + std::string(screen.cursorVisible ? "shown" : "hidden") +
                   " at " + std::to_string(screen.cursor.row) + "," +
                   std::to_string(screen.cursor.column));
    started = start;
    return outcome;
  }
  std::vector<std::string> environment{"HOME=/home/player", "PATH=/usr/bin:/bin"};
  StartOutcome outcome = StartOutcome::Ran;
  // Empty until Run is called, which lets a test prove that nothing was started.
  std::optional<ProcessStart> started;

 private:
  Log& log_;
  const TextConsole& console_;
};

struct Position {
  int row;
  int column;
  friend bool operator==(const Position&, const Position&) = default;
};

// Members are built in the order they are declared, so log and console must stay above the objects
// that take them, and launcher comes last.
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
  Position At() const { return {console.Row(), console.Column()}; }

  Log log;
  TextConsole console{ConsoleSetup{}};
  LoggingTerminal terminal{log};
  FakeProcesses processes{log, console};
  CommandLauncher launcher{CommandLauncherSetup{console, &terminal, processes}};
};

TEST_F(RunCommandTest, GolfGoesToTheInterpreterFromComspecAsDashC) {
  // COMSPEC stands second here, so the search has to go past an entry that doesn't match.
  processes.environment = {"PATH=/usr/bin", "COMSPEC=D:\\COMMAND.COM"};
  EXPECT_EQ(Run("GOLF"), std::nullopt);
  ASSERT_TRUE(processes.started);
  EXPECT_EQ(processes.started->path, "D:\\COMMAND.COM");
  EXPECT_EQ(processes.started->arguments,
            (std::vector<std::string>{"D:\\COMMAND.COM", "-c", "GOLF"}));
}

TEST_F(RunCommandTest, StepsAsideAndTakesBackInOrder) {
  console.PrintText("Enter the number ? 3");
  console.EndLine();
  // EndLine left the console at 2,1; the terminal's answer of 9,1 must replace that.
  terminal.answer = TerminalPosition{9, 1};  // the game printed a line
  EXPECT_EQ(Run("GOLF"), std::nullopt);
  // The cursor must already be shown when the command runs, and raw mode must be back before the
  // position is asked for. The 200 is the time limit handed to the query.
  EXPECT_EQ(log, (Log{"cooked", "run, cursor shown at 2,1", "raw", "query 200"}));
  EXPECT_EQ(At(), (Position{9, 1}));
  EXPECT_FALSE(console.screen().cursorVisible);
}

TEST_F(RunCommandTest, WithoutAnAnswerThePositionStaysAsItWasWithItsPendingWrap) {
  // Eighty characters fill row 1 and leave the column at 81, the pending wrap. The 'x' printed
  // later then lands at 2,1 and leaves the position at 2,2, which shows that the wrap survived the
  // run.
  console.PrintText(std::string(80, '-'));
  ASSERT_EQ(At(), (Position{1, 81}));
  EXPECT_EQ(Run("GOLF"), std::nullopt);
  EXPECT_EQ(At(), (Position{1, 81}));
  console.PutChar('x');
  EXPECT_EQ(At(), (Position{2, 2}));
}

TEST_F(RunCommandTest, AnAnswerBeyondTheScreenIsKeptOnIt) {
  // Row 40 is cut to 25 and column 120 to 80.
  terminal.answer = TerminalPosition{40, 120};
  EXPECT_EQ(Run("GOLF"), std::nullopt);
  EXPECT_EQ(At(), (Position{25, 80}));
}

TEST_F(RunCommandTest, CommandOf124CharactersRunsAndOf125IsAnIllegalFunctionCall) {
  std::string longest(124, 'G');
  EXPECT_EQ(Run(longest), std::nullopt);
  EXPECT_EQ(processes.started->arguments[2], longest);
  // The prefix "/C " adds 3 characters to the 124.
  EXPECT_EQ(ArgumentText(longest).size(), 127u);

  log.clear();
  // Both records still hold the successful run and must be emptied before the failing one is
  // judged.
  processes.started.reset();
  // Taken on a line of its own, so the place in the failure can match only if the location passed
  // in is the one reported.
  auto here = std::source_location::current();
  auto failure = Run(std::string(125, 'G'), here);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->number, 5);
  EXPECT_EQ(failure->place, PlaceOf(here));
  EXPECT_FALSE(processes.started);  // nothing ran
  EXPECT_TRUE(log.empty());         // and the terminal was not touched
}

TEST_F(RunCommandTest, EmptyCommandStartsTheInterpreterAlone) {
  EXPECT_EQ(ArgumentText(""), "");
  EXPECT_EQ(Run(""), std::nullopt);
  // The fake's environment has no COMSPEC, hence the default shell, and without a command there is
  // no "-c".
  EXPECT_EQ(processes.started->arguments, (std::vector<std::string>{"/bin/sh"}));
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
    // The query is the last step of taking back that is logged. Finding it at the end, even after
    // a failure, shows that the error was raised only afterwards.
    EXPECT_EQ(log.back(), "query 200");
  }
}

TEST_F(RunCommandTest, WorksWithoutATerminal) {
  // This launcher shares the console and the process port with the fixture's own, but has no
  // terminal, so the log holds the run alone. The position after "abc" stays at 1,4.
  CommandLauncher alone{CommandLauncherSetup{console, nullptr, processes}};
  console.PrintText("abc");
  alone.RunCommand("GOLF");
  EXPECT_EQ(log, (Log{"run, cursor shown at 1,4"}));
  EXPECT_EQ(At(), (Position{1, 4}));
}

TEST(InterpreterPath, FirstExactComspecOrTheShell) {
  struct Case {
    std::vector<std::string> environment;
    std::string path;
  };
  // A name in other letter case, a longer name such as COMSPECX and an entry without "=" all fall
  // through to the shell; of two exact entries the first counts.
  const Case cases[] = {
      {{}, "/bin/sh"},
      {{"COMSPEC=D:\\COMMAND.COM"}, "D:\\COMMAND.COM"},
      {{"comspec=/bin/lower"}, "/bin/sh"},
      {{"ComSpec=/bin/mixed"}, "/bin/sh"},
      {{"COMSPECX=/bin/other", "COMSPEC"}, "/bin/sh"},
      {{"COMSPEC=/bin/first", "COMSPEC=/bin/second"}, "/bin/first"},
      {{"HOME=/", "COMSPEC=/opt/my shell"}, "/opt/my shell"},
      {{"COMSPEC="}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(InterpreterPath(c.environment), c.path);
}

TEST(InterpreterArguments, SlashCBecomesDashC) {
  EXPECT_EQ(InterpreterArguments("/bin/sh", "/C GOLF"),
            (std::vector<std::string>{"/bin/sh", "-c", "GOLF"}));
  // Two blanks and the quotes must arrive unchanged, because splitting the command is left to the
  // interpreter.
  EXPECT_EQ(InterpreterArguments("/bin/sh", "/C GOLF a  \"b\""),
            (std::vector<std::string>{"/bin/sh", "-c", "GOLF a  \"b\""}));
  EXPECT_EQ(InterpreterArguments("/bin/sh", ""), (std::vector<std::string>{"/bin/sh"}));
}

TEST(CommandEnvironment, PathBeginsWithTheCurrentDirectory) {
  struct Case {
    std::vector<std::string> environment;
    std::string currentDirectory;
    std::vector<std::string> expected;
  };
  // An existing entry is changed in place and the others keep their order. Lower-case "path"
  // doesn't count as PATH, so a new entry built from the default search path is added at the end.
  const Case cases[] = {
      {{"HOME=/h", "PATH=/usr/bin:/bin", "TERM=xterm"},
       "/games/zavo",
       {"HOME=/h", "PATH=/games/zavo:/usr/bin:/bin", "TERM=xterm"}},
      {{"PATH="}, "/g", {"PATH=/g:"}},
      {{"HOME=/h"}, "/g", {"HOME=/h", "PATH=/g:/usr/bin:/bin"}},
      {{"path=/x"}, "/g", {"path=/x", "PATH=/g:/usr/bin:/bin"}},
      {{"PATH=/a", "PATH=/b"}, "/g", {"PATH=/g:/a", "PATH=/b"}},
      {{"PATH=/a"}, "/odd:dir", {"PATH=.:/a"}},
      {{"PATH=/a"}, "", {"PATH=.:/a"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommandEnvironment(c.environment, c.currentDirectory, "/usr/bin:/bin"), c.expected);
  }
}

// --- With the system's own processes ---------------------------------------------------

// The real process port, with an environment of the test's choosing.
class TestProcesses : public posix::PosixProcess {
 public:
  // Only the environment is replaced; the current directory and the starting of processes remain
  // those of PosixProcess.
  std::vector<std::string> Environment() override { return environment; }
  std::vector<std::string> environment;
};

// A temporary game directory that is the current directory while the test runs.
class InGameDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the name it chose over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/z27_run_command_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // Symbolic links are resolved here, so that dir_ can be compared with the path a script
    // prints.
    dir_ = std::filesystem::canonical(pattern);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    processes.environment = {"PATH=/usr/bin:/bin", "HOME=/nonexistent"};
    console.ClearScreen();
  }
  void TearDown() override {
    // The test leaves the directory before deleting it; otherwise the process would be left in a
    // directory that no longer exists.
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }
  std::string Write(const std::string& name, const std::string& text, bool executable = true) {
    std::filesystem::path path = dir_ / name;
    // The temporary stream closes the file at the end of this statement, so the script is complete
    // before anything runs it.
    std::ofstream(path) << text;
    if (executable) {
      std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    return path.string();
  }
  std::string Read(const std::string& name) {
    // A file that doesn't exist reads as an empty text and not as an error.
    std::ifstream in(dir_ / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool Exists(const std::string& name) { return std::filesystem::exists(dir_ / name); }
  std::optional<int> Run(const std::string& command) {
    try {
      launcher.RunCommand(command);
    } catch (const RunTimeFailure& failure) {
      return failure.number;
    }
    return std::nullopt;
  }

  std::filesystem::path dir_;
  std::filesystem::path previous_;
  TextConsole console{ConsoleSetup{}};
  TestProcesses processes;
  CommandLauncher launcher{CommandLauncherSetup{console, nullptr, processes}};
};

TEST_F(InGameDirectory, TheShellFindsTheGameInTheCurrentDirectoryFirst) {
  // The script writes "ran" by a relative name, so finding it in dir_ also shows in which
  // directory the command ran. The PATH it prints must begin with that directory.
  Write("GOLF", "#!/bin/sh\necho \"game in $PWD: $PATH\" > ran\n");
  EXPECT_EQ(Run("GOLF"), std::nullopt);
  EXPECT_EQ(Read("ran"), "game in " + dir_.string() + ": " + dir_.string() + ":/usr/bin:/bin\n");
}

TEST_F(InGameDirectory, ComspecScriptGetsDashCAndTheCommand) {
  std::string shell = Write("myshell", "#!/bin/sh\necho \"$# [$1] [$2]\" > args\n");
  processes.environment.push_back("COMSPEC=" + shell);
  EXPECT_EQ(Run("GOLF /X"), std::nullopt);
  // "$#" counts the arguments after the script's name: "GOLF /X" arrives whole, as the second of
  // two.
  EXPECT_EQ(Read("args"), "2 [-c] [GOLF /X]\n");
  EXPECT_EQ(Run(""), std::nullopt);
  EXPECT_EQ(Read("args"), "0 [] []\n");
  std::string longest = std::string(124, 'A');
  EXPECT_EQ(Run(longest), std::nullopt);
  EXPECT_EQ(Read("args"), "2 [-c] [" + longest + "]\n");
  // The file from the previous run has to go, or the check that nothing ran would find it.
  std::filesystem::remove(dir_ / "args");
  EXPECT_EQ(Run(longest + "A"), 5);
  EXPECT_FALSE(Exists("args"));
}

TEST_F(InGameDirectory, InterpreterThatCannotStartIsAnIllegalFunctionCall) {
  std::string notExecutable = Write("plain", "#!/bin/sh\necho ran > ran\n", false);
  std::string noFormat = Write("noformat", "\x01\x02 not a program\n");
  // In turn: no such file, a file without execute permission, an executable file in no known
  // format, a directory, and an empty path.
  for (std::string path :
       {dir_.string() + "/missing", notExecutable, noFormat, dir_.string(), std::string()}) {
    processes.environment = {"COMSPEC=" + path};
    EXPECT_EQ(Run("GOLF"), 5) << path;
  }
  EXPECT_FALSE(Exists("ran"));
}

TEST_F(InGameDirectory, TheGameEndingBadlyIsNotLookedAt) {
  // One script exits with a status other than 0 and two kill their own shell by signal. The
  // interpreter did start each time, so RunCommand reports no error.
  for (std::string game : {"exit 3", "kill -KILL $$", "kill -TERM $$"}) {
    Write("GOLF", "#!/bin/sh\n" + game + "\n");
    EXPECT_EQ(Run("GOLF"), std::nullopt) << game;
  }
  // Here the shell starts but can't find the command. That is the shell's own failure and not a
  // refused start; the redirection keeps its message out of the test output.
  EXPECT_EQ(Run("no_such_game_anywhere 2>/dev/null"), std::nullopt);
}

}  // namespace
}  // namespace z27
