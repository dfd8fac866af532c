#include "platform/posix/posix_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/posix/terminal_guard.h"

extern char** environ;

namespace z27::posix {
namespace {

// Every signal whose handling the program changes (the terminal guard catches or
// ignores them); the command gets their default handling. Caught signals fall back to
// the default at execve anyway, but an ignored one (SIGPIPE) would stay ignored.
constexpr std::array kChangedSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGWINCH,
                                        SIGSEGV, SIGBUS, SIGFPE, SIGILL,  SIGABRT};

StartOutcome OutcomeOf(int error) {
  return error == ENOMEM || error == EAGAIN ? StartOutcome::OutOfMemory : StartOutcome::Refused;
}

// The NULL-terminated array of C strings that execve takes.
std::vector<char*> CStrings(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Makes `group` the terminal's foreground process group. A process that is not in the
// foreground any more (the child made itself the foreground first) would be stopped by
// SIGTTOU for asking, so the signal is held back meanwhile.
void GiveTerminalTo(int fd, pid_t group) {
  sigset_t ttou, before;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &before);
  tcsetpgrp(fd, group);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

// In the child between fork and execve, where only async-signal-safe calls may be made.
// A refused execve writes its errno into the report pipe; a successful one closes the
// pipe (close-on-exec) without a byte.
[[noreturn]] void StartInChild(const ProcessStart& start, char* const* argv, char* const* envp,
                               const sigset_t& mask, int reportFd, int foregroundFd) {
  // A process group of its own, in the terminal's foreground when the program has it;
  // the parent does the same, so that neither order of the two leaves the command
  // without its group or in the background.
  setpgid(0, 0);
  if (foregroundFd >= 0) GiveTerminalTo(foregroundFd, getpid());
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  for (int signal : kChangedSignals) sigaction(signal, &standard, nullptr);
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  execve(start.path.c_str(), argv, envp);
  int error = errno;
  while (write(reportFd, &error, sizeof error) < 0 && errno == EINTR) {
  }
  _exit(127);
}

// The errno of a refused execve, or 0 when the pipe closed empty (execve went through).
int ReadStartError(int fd) {
  int error = 0;
  char* bytes = reinterpret_cast<char*>(&error);
  size_t got = 0;
  while (got < sizeof error) {
    ssize_t n = read(fd, bytes + got, sizeof error - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got == sizeof error ? error : 0;
}

// Waits until the command has ended, leaving it unreaped: while its process id stays
// taken, a signal passed on to it (or to its process group) cannot reach another
// process that got the same id. When the command owns the terminal's foreground
// (foregroundFd) and is stopped by a key, the program takes the terminal back and
// stops too, as the shell's job; when it goes on, the command goes on with the
// terminal.
void WaitForEnd(pid_t pid, int foregroundFd) {
  for (;;) {
    siginfo_t info{};
    int options = WEXITED | WNOWAIT | (foregroundFd >= 0 ? WSTOPPED : 0);
    if (waitid(P_PID, static_cast<id_t>(pid), &info, options) != 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (info.si_code != CLD_STOPPED) return;
    siginfo_t consumed{};
    // Takes the stop report; never waits, should the command have gone on meanwhile.
    waitid(P_PID, static_cast<id_t>(pid), &consumed, WSTOPPED | WNOHANG);
    GiveTerminalTo(foregroundFd, getpgrp());
    raise(SIGTSTP);
    GiveTerminalTo(foregroundFd, pid);
    kill(-pid, SIGCONT);
  }
}

// How long the program waits for the rest of the command after a passed-on signal.
constexpr long long kGroupEndWaitMs = 3000;

// In 64 bits: a 32-bit long holds milliseconds for less than 25 days of uptime.
long long MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Waits until no process of the command's group is left, for at most kGroupEndWaitMs.
// The interpreter may end by a passed-on signal at once while the game, its child,
// still handles the signal; the game should not be left running on a terminal that the
// program gives up, but a game that does not end at all must not keep the program.
void WaitForGroupToEnd(pid_t group) {
  const timespec pause{0, 10 * 1000 * 1000};
  long long deadline = MonotonicMs() + kGroupEndWaitMs;
  while ((kill(-group, 0) == 0 || errno != ESRCH) && MonotonicMs() < deadline) {
    nanosleep(&pause, nullptr);
  }
}

void Reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

bool MakeReportPipe(int fds[2]) {
  if (pipe(fds) != 0) return false;
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  fcntl(fds[1], F_SETFD, FD_CLOEXEC);
  return true;
}

}  // namespace

std::vector<std::string> PosixProcess::Environment() {
  std::vector<std::string> strings;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    strings.emplace_back(*entry);
  }
  return strings;
}

std::string PosixProcess::DefaultSearchPath() {
  size_t size = confstr(_CS_PATH, nullptr, 0);
  if (size == 0) return "/usr/bin:/bin";
  std::string path(size, '\0');
  confstr(_CS_PATH, path.data(), size);
  path.resize(size - 1);
  return path;
}

StartOutcome PosixProcess::RunInterpreter(std::string_view argumentText) {
  return Run(InterpreterStart(argumentText, Environment(), DefaultSearchPath()));
}

StartOutcome PosixProcess::Run(const ProcessStart& start) {
  InstallHeldSignalHandlers();  // the command inherits no signal held for the program
  std::vector<char*> argv = CStrings(start.arguments);
  std::vector<char*> envp = CStrings(start.environment);
  int report[2];
  if (!MakeReportPipe(report)) return OutcomeOf(errno);

  // Held back from just before fork until the guard knows the command's process, so
  // that no passed-on signal finds the program between the two and goes nowhere.
  sigset_t before;
  sigprocmask(SIG_BLOCK, &ForwardedSignals(), &before);
  // The command gets the terminal's foreground only from a program that has it.
  int foregroundFd = terminalFd_ >= 0 && tcgetpgrp(terminalFd_) == getpgrp() ? terminalFd_ : -1;
  pid_t pid = fork();
  if (pid == 0) StartInChild(start, argv.data(), envp.data(), before, report[1], foregroundFd);
  int forkError = errno;
  close(report[1]);
  if (pid < 0) {
    close(report[0]);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return OutcomeOf(forkError);
  }
  setpgid(pid, pid);
  if (foregroundFd >= 0) GiveTerminalTo(foregroundFd, pid);
  // The whole process group: the game too, when the interpreter runs it as a process
  // of its own (as the usual /bin/sh does), also without a terminal.
  ForwardSignalsTo(-pid);
  sigprocmask(SIG_SETMASK, &before, nullptr);

  int startError = ReadStartError(report[0]);
  close(report[0]);
  WaitForEnd(pid, foregroundFd);
  ForwardSignalsTo(0);
  if (foregroundFd >= 0) GiveTerminalTo(foregroundFd, getpgrp());
  Reap(pid);
  // A resize while the command ran was the command's: what it left on the screen stays.
  TakeWindowResized();
  // An ending signal that came while the command ran was passed on to it; once it is
  // over and the terminal is the program's again, the program ends by the same signal.
  if (int signal = PendingSignal(); signal != 0) {
    WaitForGroupToEnd(pid);
    EndBySignal(signal);
  }
  return startError == 0 ? StartOutcome::Ran : OutcomeOf(startError);
}

}  // namespace z27::posix
