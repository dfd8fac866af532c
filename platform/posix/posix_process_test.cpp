#include "platform/posix/posix_process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "gtest/gtest.h"
#include "platform/posix/terminal_guard.h"

namespace z27::posix {
namespace {

namespace fs = std::filesystem;

class PosixProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/z27_process_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (master_ >= 0) close(master_);
    fs::remove_all(dir_);
  }

  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
  std::string Write(const std::string& name, const std::string& text, bool executable) {
    std::ofstream(dir_ / name) << text;
    if (executable) fs::permissions(dir_ / name, fs::perms::owner_all);
    return PathOf(name);
  }
  bool Exists(const std::string& name) const { return fs::exists(dir_ / name); }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Waits, with a bound, for the file to appear.
  bool AwaitFile(const std::string& name) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Exists(name)) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  // The shell running `script` in the test's directory.
  ProcessStart Shell(const std::string& script) const {
    return ProcessStart{"/bin/sh",
                        {"/bin/sh", "-c", "cd '" + dir_.string() + "' && " + script},
                        {"PATH=/usr/bin:/bin"}};
  }
  // Runs `body` in a child process that handles the signals as the program does;
  // `meanwhile` runs here. Gives the child's wait status.
  static int AsTheProgram(const std::function<int()>& body,
                          const std::function<void(pid_t)>& meanwhile = {}) {
    pid_t pid = fork();
    if (pid == 0) {
      InstallSignalHandlers();
      _exit(body());
    }
    if (meanwhile) meanwhile(pid);
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }

  // A pseudo-terminal, open on the test's side until the test ends; gives the name of
  // the terminal's side.
  std::string OpenPseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    grantpt(master_);
    unlockpt(master_);
    return ptsname(master_);
  }

  fs::path dir_;
  int master_ = -1;
  PosixProcess processes;
};

TEST_F(PosixProcessTest, RefusedStartsAreToldApartAndNothingOfTheCommandRuns) {
  std::string plain = Write("plain", "#!/bin/sh\necho ran > ran\n", false);
  std::string noFormat = Write("noformat", "\x01\x02\x03 no program\n", true);
  for (const std::string& path : {PathOf("missing"), plain, noFormat, dir_.string()}) {
    ProcessStart start{path, {path}, {}};
    EXPECT_EQ(processes.Run(start), StartOutcome::Refused) << path;
  }
  EXPECT_FALSE(Exists("ran"));
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);  // no child left behind
}

TEST_F(PosixProcessTest, TheCommandsOutcomeIsNotLookedAt) {
  for (const char* script : {"exit 0", "exit 3", "kill -KILL $$"}) {
    EXPECT_EQ(processes.Run(Shell(script)), StartOutcome::Ran) << script;
  }
}

TEST_F(PosixProcessTest, TheCommandGetsItsArgumentsAndEnvironmentOnly) {
  ProcessStart start = Shell("echo \"$0|$Z27_TEST|$HOME|$PATH\" > seen");
  start.environment = {"Z27_TEST=a b", "PATH=/usr/bin:/bin"};
  EXPECT_EQ(processes.Run(start), StartOutcome::Ran);
  EXPECT_EQ(Read("seen"), "/bin/sh|a b||/usr/bin:/bin\n");
}

TEST_F(PosixProcessTest, TheCommandGetsTheDefaultHandlingOfSignals) {
  // The program ignores SIGPIPE and catches the rest; a shell that sends itself either
  // must die of it.
  for (const char* signal : {"PIPE", "INT", "QUIT", "TERM", "HUP"}) {
    fs::remove(dir_ / "survived");
    int status = AsTheProgram([&] {
      std::string script = std::string("kill -") + signal + " $$; echo survived > survived";
      return processes.Run(Shell(script)) == StartOutcome::Ran ? 0 : 1;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << signal;
    EXPECT_FALSE(Exists("survived")) << signal;
  }
}

TEST_F(PosixProcessTest, InterruptAndQuitAreIgnoredWhileTheCommandRuns) {
  int status = AsTheProgram(
      [&] {
        processes.Run(Shell("echo > started; while [ ! -e stop ]; do sleep 0.02; done"));
        return 5;
      },
      [&](pid_t program) {
        ASSERT_TRUE(AwaitFile("started"));
        kill(program, SIGINT);
        kill(program, SIGQUIT);
        Write("stop", "", false);
      });
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 5);
}

TEST_F(PosixProcessTest, TerminatingSignalGoesToTheCommandAndThenEndsTheProgram) {
  // The game runs as a process of its own below the interpreter, or as the interpreter.
  Write("GOLF",
        "#!/bin/sh\ntrap 'echo got > got; exit 0' TERM HUP\necho > started\n"
        // at most about ten seconds, so that a game that the signal missed ends too
        "i=0; while [ $i -lt 500 ]; do sleep 0.02; i=$((i + 1)); done\n",
        true);
  for (auto [signal, command] : {std::pair{SIGTERM, "./GOLF"}, std::pair{SIGHUP, "./GOLF"},
                                 std::pair{SIGTERM, "exec ./GOLF"}}) {
    fs::remove(dir_ / "started");
    fs::remove(dir_ / "got");
    int status = AsTheProgram(
        [&] {
          processes.Run(Shell(command));
          return 5;  // not reached: the program ends by the signal
        },
        [&](pid_t program) {
          ASSERT_TRUE(AwaitFile("started"));
          kill(program, signal);
        });
    ASSERT_TRUE(WIFSIGNALED(status)) << signal;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(Read("got"), "got\n");  // the command had its say, and ended first
  }
}

TEST_F(PosixProcessTest, AGameThatOutlivesThePassedOnSignalKeepsTheProgramOnlyAWhile) {
  // The interpreter ends by the signal; the game, its child, ignores it and would go on
  // for a minute (the test ends it).
  Write("GOLF", "#!/bin/sh\ntrap '' TERM\necho $$ > game.tmp; mv game.tmp started\nexec sleep 60\n",
        true);
  pid_t program = fork();
  if (program == 0) {
    InstallSignalHandlers();
    processes.Run(Shell("./GOLF & wait"));
    _exit(5);  // not reached: the program ends by the signal
  }
  ASSERT_TRUE(AwaitFile("started"));
  pid_t game = std::stoi(Read("started"));
  kill(program, SIGTERM);
  // Waits for the program's end, with a bound well beyond the program's own.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(program, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  bool gameRan = kill(game, 0) == 0;
  if (game > 1) kill(game, SIGKILL);
  if (ended == 0) {
    kill(program, SIGKILL);
    waitpid(program, &status, 0);
  }
  ASSERT_EQ(ended, program) << "the program still waits for the game";
  EXPECT_TRUE(gameRan);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

TEST_F(PosixProcessTest, StoppedCommandGoesOnWhenNoShellCanTakeOver) {
  std::string slave = OpenPseudoTerminal();
  int status = AsTheProgram([&] {
    setsid();  // a session of its own: no shell can take the terminal over
    int terminal = open(slave.c_str(), O_RDWR);
    if (terminal < 0) return 1;
    PosixProcess withTerminal(terminal);
    withTerminal.Run(Shell("kill -TSTP $$; echo resumed > resumed"));
    return tcgetpgrp(terminal) == getpgrp() ? 5 : 2;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 5);
  EXPECT_EQ(Read("resumed"), "resumed\n");
}

TEST_F(PosixProcessTest, TheCommandHasTheTerminalWhileItRunsAndGivesItBack) {
  std::string slave = OpenPseudoTerminal();
  int status = AsTheProgram([&] {
    setsid();
    int terminal = open(slave.c_str(), O_RDWR);  // the controlling terminal from now on
    if (terminal < 0 || tcgetpgrp(terminal) != getpgrp()) return 1;
    PosixProcess withTerminal(terminal);
    withTerminal.Run(Shell("ps -o pgid= -o tpgid= -p $$ > groups"));
    return tcgetpgrp(terminal) == getpgrp() ? 0 : 2;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::istringstream groups(Read("groups"));
  int group = 0, foreground = -1;
  groups >> group >> foreground;
  EXPECT_NE(group, 0);
  EXPECT_EQ(group, foreground);
}

TEST_F(PosixProcessTest, EnvironmentAndSearchPath) {
  setenv("Z27_PROCESS_TEST", "x=y", 1);
  auto environment = processes.Environment();
  EXPECT_NE(std::find(environment.begin(), environment.end(), "Z27_PROCESS_TEST=x=y"),
            environment.end());
  EXPECT_NE(processes.DefaultSearchPath().find("/bin"), std::string::npos);
}

}  // namespace
}  // namespace z27::posix
