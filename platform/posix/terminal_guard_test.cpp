#include "platform/posix/terminal_guard.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/posix/posix_system.h"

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

// Installed in two steps, as at the program's start: an ending signal of the second
// step that arrives before it waits for it and then restores the terminal and ends the
// process; one that the process found blocked stays blocked.
TEST(TerminalGuardTest, AnEndingSignalBeforeItsHandlerWaitsForIt) {
  for (int signal : {SIGUSR1, SIGALRM, SIGRTMIN}) {
    PseudoTerminal pty;
    int marks[2];
    ASSERT_EQ(pipe(marks), 0);
    int status = RunChild([&] {
      sigset_t blocked;
      sigemptyset(&blocked);
      sigaddset(&blocked, SIGUSR2);
      sigprocmask(SIG_BLOCK, &blocked, nullptr);
      InstallFirstSignalHandlers();
      GuardTerminal(pty.slave);
      SetRestoreBytes("\x1b[?25h");
      MakeRaw(pty.slave);
      raise(signal);
      (void)!write(marks[1], "held", 4);
      sigset_t now;
      InstallHeldSignalHandlers();  // not reached with the signal: it ends the process
      sigprocmask(SIG_BLOCK, nullptr, &now);
      (void)!write(marks[1], sigismember(&now, SIGUSR2) == 1 ? "!" : "?", 1);
    });
    close(marks[1]);
    char seen[8] = {};
    EXPECT_EQ(read(marks[0], seen, sizeof seen), 4) << strsignal(signal);
    close(marks[0]);
    EXPECT_STREQ(seen, "held") << strsignal(signal);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal);
    EXPECT_TRUE(Echoes(pty.slave)) << strsignal(signal);
    EXPECT_EQ(pty.ReadOutput(), "\x1b[?25h") << strsignal(signal);
  }
  // Without a signal: the one blocked before stays so, the others are let through.
  int marks[2];
  ASSERT_EQ(pipe(marks), 0);
  int status = RunChild([&] {
    sigset_t blocked, now;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR2);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    InstallFirstSignalHandlers();
    InstallHeldSignalHandlers();
    sigprocmask(SIG_BLOCK, nullptr, &now);
    bool right = sigismember(&now, SIGUSR2) == 1 && sigismember(&now, SIGUSR1) == 0 &&
                 sigismember(&now, SIGRTMIN) == 0;
    (void)!write(marks[1], right ? "right" : "wrong", 5);
  });
  close(marks[1]);
  char seen[8] = {};
  EXPECT_EQ(read(marks[0], seen, sizeof seen), 5);
  close(marks[0]);
  EXPECT_STREQ(seen, "right");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A signal that arrives while the guard's changes are held waits for the end of the
// hold, and then finds them all made: the restore bytes set within the hold are written.
TEST(TerminalGuardTest, ASignalInAHoldOfChangesActsWhenTheHoldEnds) {
  PseudoTerminal pty;
  int marks[2];
  ASSERT_EQ(pipe(marks), 0);
  int status = RunChild([&] {
    InstallSignalHandlers();
    GuardChanges changes;
    GuardTerminal(pty.slave);
    raise(SIGTERM);
    {
      GuardChanges inner;  // within the first: its end ends nothing
      SetRestoreBytes("\x1b[?25h");
    }
    (void)!write(marks[1], "held", 4);
    changes.End();
    (void)!write(marks[1], "!", 1);  // not reached: the signal ends the process
  });
  close(marks[1]);
  char seen[8] = {};
  EXPECT_EQ(read(marks[0], seen, sizeof seen), 4);
  close(marks[0]);
  EXPECT_STREQ(seen, "held");
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_EQ(pty.ReadOutput(), "\x1b[?25h");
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

// While a command runs, every ending signal from outside goes on to it (a crash signal
// too, when another process sent it), and the program ends by it afterwards; the
// interrupt and quit signals are the command's own and the program ignores them.
TEST(TerminalGuardTest, WhileForwardingEveryEndingSignalGoesToTheChildAndInterruptIsIgnored) {
  for (int signal : {SIGTERM, SIGHUP, SIGUSR1, SIGALRM, SIGSEGV}) {
    int status = RunChild([signal] {
      InstallSignalHandlers();
      pid_t command = fork();
      if (command == 0) {
        pause();  // the command: ends by the forwarded signal
        _exit(3);
      }
      ForwardSignalsTo(command);
      raise(SIGINT);
      raise(SIGQUIT);
      raise(signal);
      int commandStatus = 0;
      waitpid(command, &commandStatus, 0);
      ForwardSignalsTo(0);
      bool forwarded = WIFSIGNALED(commandStatus) && WTERMSIG(commandStatus) == signal;
      if (!forwarded || PendingSignal() != signal) _exit(1);
      EndBySignal(PendingSignal());
    });
    EXPECT_TRUE(WIFSIGNALED(status)) << strsignal(signal);
    EXPECT_EQ(WTERMSIG(status), signal) << strsignal(signal);
  }
}

// A pipe on which a child says that it is ready.
struct ReadySignal {
  int fds[2];
  ReadySignal() { EXPECT_EQ(pipe(fds), 0); }
  ~ReadySignal() {
    close(fds[0]);
    close(fds[1]);
  }
  void Give() { EXPECT_EQ(write(fds[1], "r", 1), 1); }
  bool Wait() {
    pollfd p{fds[0], POLLIN, 0};
    char byte;
    return poll(&p, 1, 10000) == 1 && read(fds[0], &byte, 1) == 1;
  }
};

// Suspended from outside, the program puts the terminal back first; going on, it takes
// raw mode and keypad-transmit mode back and has the screen drawn again.
TEST(TerminalGuardTest, AStopRestoresTheTerminalAndGoingOnSetsRawModeAgain) {
  PseudoTerminal pty;
  ReadySignal ready;
  pid_t pid = fork();
  if (pid == 0) {
    // A process group of its own, whose parent is in another group of the session: the
    // system discards a stop signal to a group without such a parent (an orphaned one,
    // as a test run without a terminal may be).
    setpgid(0, 0);
    InstallSignalHandlers();
    GuardTerminal(pty.slave);
    SetRestoreBytes("restored");
    SetResumeBytes("keypad");
    termios raw{};
    tcgetattr(pty.slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(pty.slave, TCSANOW, &raw);
    GuardRawMode(&raw);
    ready.Give();
    for (int i = 0; i < 1000 && !TakeResumed(); ++i) usleep(10 * 1000);
    _exit(Echoes(pty.slave) ? 1 : 0);
  }
  ASSERT_TRUE(ready.Wait());
  kill(pid, SIGTSTP);
  int status = 0;
  waitpid(pid, &status, WUNTRACED);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_EQ(WSTOPSIG(status), SIGTSTP);
  EXPECT_TRUE(Echoes(pty.slave));
  EXPECT_EQ(pty.ReadOutput(), "restored");
  kill(pid, SIGCONT);
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "raw mode again and the screen to be drawn";
  EXPECT_EQ(pty.ReadOutput(), "keypad");
}

// A process group without a shell of its session to look after it is not stopped by the
// system: the program then takes raw mode back at once instead of going on without it.
TEST(TerminalGuardTest, AStopThatTheSystemDiscardsLeavesRawModeOn) {
  PseudoTerminal pty;
  int status = RunChild([&] {
    setsid();  // the group of a new session: no parent outside it
    InstallSignalHandlers();
    GuardTerminal(pty.slave);
    SetRestoreBytes("restored");
    SetResumeBytes("keypad");
    termios raw{};
    tcgetattr(pty.slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(pty.slave, TCSANOW, &raw);
    GuardRawMode(&raw);
    raise(SIGTSTP);
    _exit(TakeResumed() && !Echoes(pty.slave) ? 0 : 1);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(pty.ReadOutput(), "restoredkeypad");
}

// A restore made while a command has the terminal's foreground is carried out, and
// does not stop the program (SIGTTOU).
TEST(TerminalGuardTest, TheRestoreFromTheBackgroundNeverStopsTheProgram) {
  PseudoTerminal pty;
  int status = RunChild([&] {
    setsid();
    ioctl(pty.slave, TIOCSCTTY, 0);
    InstallSignalHandlers();
    GuardTerminal(pty.slave);
    MakeRaw(pty.slave);
    pid_t command = fork();
    if (command == 0) {
      pause();
      _exit(0);
    }
    setpgid(command, command);
    tcsetpgrp(pty.slave, command);  // the program is in the background now
    kill(command, SIGKILL);
    waitpid(command, nullptr, 0);
    EndBySignal(SIGUSR1);
  });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGUSR1) << "stopped or ended otherwise";
  EXPECT_TRUE(Echoes(pty.slave));
}

// On a teletype the interrupt key is the break key at any moment before the command
// starts: pressed while the program writes, or just before the read, it is the break
// byte of the next read; and the answer that the terminal echoed counts as shown.
TEST(TeletypeTest, TheInterruptKeyIsTheBreakByteAndTheEchoIsKnown) {
  PseudoTerminal pty;
  int status = RunChild([&] {
    InstallSignalHandlers();
    TreatInterruptAsBreak();
    StandardInputBytes bytes(pty.slave, pty.slave);
    if (!bytes.EchoedOnOutput()) _exit(1);
    raise(SIGINT);  // while the program does anything but wait for the answer
    if (bytes.ReadByte() != 0x03) _exit(2);
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigprocmask(SIG_BLOCK, &interrupt, nullptr);
    raise(SIGINT);  // arrives inside the wait
    if (bytes.ReadByte() != 0x03) _exit(3);
    sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
    if (write(pty.master, "5\n", 2) != 2) _exit(4);  // typed on the terminal
    if (bytes.ReadByte() != '5') _exit(5);
    ForwardSignalsTo(-12345);  // the command starts: the key is the command's now
    ForwardSignalsTo(0);
    raise(SIGINT);
    _exit(6);
  });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT)
      << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);

  int devNull = open("/dev/null", O_WRONLY);
  EXPECT_FALSE(StandardInputBytes(pty.slave, devNull).EchoedOnOutput());
  close(devNull);
  termios mode{};
  tcgetattr(pty.slave, &mode);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  tcsetattr(pty.slave, TCSANOW, &mode);
  EXPECT_FALSE(StandardInputBytes(pty.slave, pty.slave).EchoedOnOutput());
}

// Every end on a teletype leaves the next text a line of its own: a line end follows
// the program's last text where neither it nor the terminal's echo ended the line. A
// file gets exactly what was written.
TEST(TeletypeTest, TheLastLineIsEndedOnTheTerminalOnly) {
  struct Case {
    std::string written;
    bool echoedLineEnd;
    std::string shown;
  } cases[] = {
      {"=> 12*Break*", false, "=> 12*Break*\r\n"},
      {"report\n", false, "report\r\n"},
      {"=> ", true, "=> "},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    PseudoTerminal pty;
    {
      StandardOutputSink output(pty.slave);
      StandardInputBytes input(pty.slave, pty.slave, &output);
      output.Write(c.written);
      output.Flush();
      if (c.echoedLineEnd) {
        ASSERT_EQ(write(pty.master, "2\n", 2), 2);
        ASSERT_EQ(input.ReadByte(), '2');
        ASSERT_EQ(input.ReadByte(), '\n');
      }
    }
    std::string shown = pty.ReadOutput();
    if (c.echoedLineEnd) shown.erase(shown.find("2\r\n"), 3);  // the terminal's echo
    EXPECT_EQ(shown, c.shown) << c.written;
  }
  char path[] = "/tmp/z27-sink-XXXXXX";
  int file = mkstemp(path);
  ASSERT_GE(file, 0);
  {
    StandardOutputSink output(file);
    output.Write("=> 12*Break*");
  }
  char bytes[32] = {};
  EXPECT_EQ(pread(file, bytes, sizeof bytes, 0), 12);
  close(file);
  unlink(path);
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
