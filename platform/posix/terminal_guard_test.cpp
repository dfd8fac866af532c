#include "platform/posix/terminal_guard.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace z27::posix {
namespace {

// A pseudo-terminal pair: the test plays the terminal on the master side.
struct PseudoTerminal {
  int master = -1;
  int slave = -1;
  PseudoTerminal() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  }
  ~PseudoTerminal() {
    close(slave);
    close(master);
  }
  // What the program wrote, waiting at most a second for the first byte.
  std::string ReadOutput() {
    std::string out;
    pollfd p{master, POLLIN, 0};
    while (poll(&p, 1, out.empty() ? 1000 : 50) > 0) {
      char buffer[256];
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<size_t>(n));
    }
    return out;
  }
};

void MakeRaw(int fd) {
  termios mode{};
  tcgetattr(fd, &mode);
  cfmakeraw(&mode);
  tcsetattr(fd, TCSANOW, &mode);
}

bool Echoes(int fd) {
  termios mode{};
  tcgetattr(fd, &mode);
  return (mode.c_lflag & ECHO) != 0;
}

// Runs `body` in a child process and returns its wait status.
template <typename Body>
int RunChild(Body body) {
  pid_t pid = fork();
  if (pid == 0) {
    rlimit noCore{0, 0};  // the crash signals must leave no core file behind
    setrlimit(RLIMIT_CORE, &noCore);
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, WUNTRACED);
  if (WIFSTOPPED(status)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return 0;
  }
  return status;
}

// Raises the signal in a child that guards the raw pty and writes restore bytes; the
// child's wait status.
int RaiseInGuardedChild(const PseudoTerminal& pty, int signal) {
  return RunChild([&] {
    InstallSignalHandlers();
    GuardTerminal(pty.slave);
    SetRestoreBytes("\x1b[?25h");
    MakeRaw(pty.slave);
    raise(signal);
  });
}

TEST(TerminalGuardTest, SignalsRestoreTheTerminalAndEndByTheSameSignal) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGFPE}) {
    PseudoTerminal pty;
    ASSERT_TRUE(Echoes(pty.slave));
    int status = RaiseInGuardedChild(pty, signal);
    EXPECT_TRUE(WIFSIGNALED(status)) << signal;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_TRUE(Echoes(pty.slave)) << signal;
    EXPECT_EQ(pty.ReadOutput(), "\x1b[?25h") << signal;
  }
}

// Every signal that would end the process by its default action (found out by raising
// it in a process of default handling) restores the terminal first and then ends the
// process by the same signal. SIGPIPE is ignored instead; SIGKILL and SIGSTOP cannot be
// caught.
TEST(TerminalGuardTest, EverySignalThatEndsTheProcessRestoresTheTerminal) {
  std::vector<int> signals;
  for (int signal = 1; signal < 32; ++signal) signals.push_back(signal);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) signals.push_back(signal);
#endif
  std::vector<int> ending;
  for (int signal : signals) {
    if (signal == SIGKILL || signal == SIGSTOP || signal == SIGPIPE) continue;
    int byDefault = RunChild([&] {
      // A stop signal stops the child; it is then killed, and counts as not ending it.
      if (::signal(signal, SIG_DFL) == SIG_ERR) _exit(0);
      raise(signal);
    });
    if (!WIFSIGNALED(byDefault) || WTERMSIG(byDefault) != signal) continue;
    ending.push_back(signal);
    PseudoTerminal pty;
    int status = RaiseInGuardedChild(pty, signal);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal);
    EXPECT_TRUE(Echoes(pty.slave)) << strsignal(signal);
    EXPECT_EQ(pty.ReadOutput(), "\x1b[?25h") << strsignal(signal);
  }
  // The probe itself worked.
  for (int known : {SIGTERM, SIGUSR1, SIGALRM, SIGSEGV}) {
    EXPECT_NE(std::find(ending.begin(), ending.end(), known), ending.end()) << known;
  }
}

TEST(TerminalGuardTest, WhileForwardingTermGoesToTheChildAndInterruptIsIgnored) {
  int status = RunChild([] {
    InstallSignalHandlers();
    pid_t command = fork();
    if (command == 0) {
      pause();  // the command: ends by the forwarded signal
      _exit(3);
    }
    ForwardSignalsTo(command);
    raise(SIGINT);
    raise(SIGTERM);
    int commandStatus = 0;
    waitpid(command, &commandStatus, 0);
    ForwardSignalsTo(0);
    bool forwarded = WIFSIGNALED(commandStatus) && WTERMSIG(commandStatus) == SIGTERM;
    if (!forwarded || PendingSignal() != SIGTERM) _exit(1);
    EndBySignal(PendingSignal());
  });
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

TEST(TerminalGuardTest, RestoreTerminalNowPutsBackTheStartModeAndWritesTheBytes) {
  PseudoTerminal pty;
  int status = RunChild([&] {
    GuardTerminal(pty.slave);
    SetRestoreBytes("shown");
    MakeRaw(pty.slave);
    RestoreTerminalNow();
  });
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_TRUE(Echoes(pty.slave));
  EXPECT_EQ(pty.ReadOutput(), "shown");
}

TEST(TerminalGuardTest, ResizeSetsAFlagTakenOnce) {
  InstallSignalHandlers();
  TakeWindowResized();
  raise(SIGWINCH);
  EXPECT_TRUE(TakeWindowResized());
  EXPECT_FALSE(TakeWindowResized());
}

TEST(TerminalGuardTest, WritingIntoAClosedPipeDoesNotEndTheProgram) {
  InstallSignalHandlers();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  EXPECT_EQ(write(fds[1], "x", 1), -1);
  close(fds[1]);
}

}  // namespace
}  // namespace z27::posix
