// The command launch with the system's own processes: a real interpreter, real files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix/posix_process.h"
#include "services/console/text_console.h"
#include "services/errors/run_time_error.h"
#include "services/system/command_launcher.h"

namespace z27 {
namespace {

// The real process port, with an environment of the test's choosing.
class TestProcesses : public posix::PosixProcess {
 public:
  // Gives out a copy of the field, so a test can change the environment between two runs.
  std::vector<std::string> Environment() override { return environment; }
  std::vector<std::string> environment;
};

// A temporary game directory that is the current directory while the test runs.
class InGameDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp puts the directory's real name in place of the X's.
    char pattern[] = "/tmp/z27_command_launcher_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // Resolves symbolic links in the temporary path, so that dir_ can be compared with the $PWD a
    // script prints.
    dir_ = std::filesystem::canonical(pattern);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    // No COMSPEC here; the tests that want an interpreter of their own add it.
    processes.environment = {"PATH=/usr/bin:/bin", "HOME=/nonexistent"};
    console.ClearScreen();
  }
  void TearDown() override {
    // Goes back first, so that the directory being removed is no longer the current one.
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }
  std::string Write(const std::string& name, const std::string& text, bool executable = true) {
    std::filesystem::path path = dir_ / name;
    // The unnamed stream closes at the end of this statement, so the script is completely written,
    // and no longer open for writing, before anything starts it.
    std::ofstream(path) << text;
    if (executable) {
      std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    return path.string();
  }
  // A file that cannot be opened reads as empty text.
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool Exists(const std::string& name) { return std::filesystem::exists(dir_ / name); }
  // The number of the run-time error the command ended in, or nullopt when RunCommand returned
  // normally.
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
  // Declared last because it keeps references to the console and the processes above. Without a
  // terminal, only the console steps aside.
  CommandLauncher launcher{CommandLauncherSetup{console, nullptr, processes}};
};

TEST_F(InGameDirectory, TheShellFindsTheGameInTheCurrentDirectoryFirst) {
  Write("GOLF", "#!/bin/sh\necho \"game in $PWD: $PATH\" > ran\n");
  EXPECT_EQ(Run("GOLF"), std::nullopt);
  // The environment holds "/usr/bin:/bin"; the ".:" in front was added for the command, and it is
  // what lets the shell find GOLF by its bare name.
  EXPECT_EQ(Read("ran"), "game in " + dir_.string() + ": .:/usr/bin:/bin\n");
}

TEST_F(InGameDirectory, ComspecScriptGetsDashCAndTheCommand) {
  std::string shell = Write("myshell", "#!/bin/sh\necho \"$# [$1] [$2]\" > args\n");
  processes.environment.push_back("COMSPEC=" + shell);
  EXPECT_EQ(Run("GOLF /X"), std::nullopt);
  // "/C GOLF /X" arrives as two arguments: "-c", then the whole command, its blank included.
  EXPECT_EQ(Read("args"), "2 [-c] [GOLF /X]\n");
  std::string longest = std::string(124, 'A');
  EXPECT_EQ(Run(longest), std::nullopt);
  EXPECT_EQ(Read("args"), "2 [-c] [" + longest + "]\n");
  // Removes what the earlier runs wrote, so that a new "args" could only come from the command of
  // 125 characters.
  std::filesystem::remove(dir_ / "args");
  EXPECT_EQ(Run(longest + "A"), 5);
  EXPECT_FALSE(Exists("args"));
}

TEST_F(InGameDirectory, InterpreterThatCannotStartIsAnIllegalFunctionCall) {
  std::string notExecutable = Write("plain", "#!/bin/sh\necho ran > ran\n", false);
  std::string noFormat = Write("noformat", "\x01\x02 not a program\n");
  // Has execute permission, but is neither a script with a "#!" line nor a program the system can
  // load.
  for (std::string path :
       {dir_.string() + "/missing", notExecutable, noFormat, dir_.string(), std::string()}) {
    processes.environment = {"COMSPEC=" + path};
    EXPECT_EQ(Run("GOLF"), 5) << path;
  }
  // The text of "plain" would create this file if any shell had run it despite its missing
  // permission.
  EXPECT_FALSE(Exists("ran"));
}

TEST_F(InGameDirectory, TheGameEndingBadlyIsNotLookedAt) {
  // An exit status of 3 and two deaths by signal; $$ is the script's own process number.
  for (std::string game : {"exit 3", "kill -KILL $$", "kill -TERM $$"}) {
    Write("GOLF", "#!/bin/sh\n" + game + "\n");
    EXPECT_EQ(Run("GOLF"), std::nullopt) << game;
  }
  // Here the interpreter does start and itself fails to find the command, so there is no error 5
  // as there is for a missing interpreter.
  EXPECT_EQ(Run("no_such_game_anywhere 2>/dev/null"), std::nullopt);
}

}  // namespace
}  // namespace z27
