#include "platform/posix/posix_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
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
constexpr std::array kChangedSignals = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE, SIGWINCH,
                                        SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT};

// Held back from just before fork until the guard knows the command's process group,
// so that none of them finds the program between the two and goes nowhere. SIGTTOU is
// held back too: the command's process hands itself the terminal from outside the
// terminal's foreground group.
constexpr std::array kHeldSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGTTOU};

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

// In the child between fork and execve, where only async-signal-safe calls may be made.
// A refused execve writes its errno into the report pipe; a successful one closes the
// pipe (close-on-exec) without a byte.
[[noreturn]] void StartInChild(const ProcessStart& start, char* const* argv, char* const* envp,
                               const sigset_t& mask, int reportFd, int terminalFd) {
  setpgid(0, 0);
  if (terminalFd >= 0) tcsetpgrp(terminalFd, getpid());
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

// The controlling terminal, open, when the program's process group is the terminal's
// foreground group (the one the keyboard talks to); -1 otherwise.
int ForegroundTerminal() {
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  if (tcgetpgrp(fd) != getpgrp()) {
    close(fd);
    return -1;
  }
  return fd;
}

// Makes `group` the terminal's foreground group, from wherever the program stands.
void HandTerminalTo(int terminalFd, pid_t group) {
  if (terminalFd < 0) return;
  sigset_t ttou, before;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &before);
  while (tcsetpgrp(terminalFd, group) != 0 && errno == EINTR) {
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

// The command was stopped (Ctrl-Z in its terminal): the program takes the terminal back
// and stops too, so that the user's shell gets the terminal. When the shell lets the
// program go on, the command gets the terminal and goes on as well. Where no shell can
// take over (an orphaned process group), the stop signal is discarded and the command
// goes on at once.
void StopWithTheCommand(pid_t group, int terminalFd) {
  HandTerminalTo(terminalFd, getpgrp());
  raise(SIGTSTP);
  HandTerminalTo(terminalFd, group);
  kill(-group, SIGCONT);
}

// Waits until the command has ended, leaving it unreaped: while its process id stays
// taken, its process group cannot be another's, and a signal passed on to that group
// cannot reach a process that is no part of the command.
void WaitForEnd(pid_t pid, int terminalFd) {
  for (;;) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WSTOPPED | WNOWAIT) != 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (info.si_code != CLD_STOPPED) return;
    siginfo_t stop{};
    waitid(P_PID, static_cast<id_t>(pid), &stop, WSTOPPED | WNOHANG);  // takes the report
    StopWithTheCommand(pid, terminalFd);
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

std::string PosixProcess::CurrentDirectory() {
  std::string path(256, '\0');
  while (getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) return {};
    path.resize(path.size() * 2);
  }
  path.resize(path.find('\0'));
  return path;
}

std::string PosixProcess::DefaultSearchPath() {
  size_t size = confstr(_CS_PATH, nullptr, 0);
  if (size == 0) return "/usr/bin:/bin";
  std::string path(size, '\0');
  confstr(_CS_PATH, path.data(), size);
  path.resize(size - 1);
  return path;
}

StartOutcome PosixProcess::Run(const ProcessStart& start) {
  std::vector<char*> argv = CStrings(start.arguments);
  std::vector<char*> envp = CStrings(start.environment);
  int report[2];
  if (!MakeReportPipe(report)) return OutcomeOf(errno);
  int terminalFd = ForegroundTerminal();

  // The command runs in a process group of its own, which gets the terminal: a signal
  // passed on reaches the game too when the interpreter runs it as a process of its
  // own, and the terminal's own signal keys reach the command and not the program.
  sigset_t held, before;
  sigemptyset(&held);
  for (int signal : kHeldSignals) sigaddset(&held, signal);
  sigprocmask(SIG_BLOCK, &held, &before);
  pid_t pid = fork();
  if (pid == 0) StartInChild(start, argv.data(), envp.data(), before, report[1], terminalFd);
  int forkError = errno;
  close(report[1]);
  if (pid < 0) {
    close(report[0]);
    if (terminalFd >= 0) close(terminalFd);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return OutcomeOf(forkError);
  }
  setpgid(pid, pid);  // as the child does, whichever of the two comes first
  if (terminalFd >= 0) tcsetpgrp(terminalFd, pid);
  ForwardSignalsTo(-pid);  // the whole process group of the command
  sigprocmask(SIG_SETMASK, &before, nullptr);

  int startError = ReadStartError(report[0]);
  close(report[0]);
  WaitForEnd(pid, terminalFd);
  ForwardSignalsTo(0);
  HandTerminalTo(terminalFd, getpgrp());
  if (terminalFd >= 0) close(terminalFd);
  Reap(pid);
  // A SIGTERM or SIGHUP that came while the command ran was passed on to it; now that
  // it is over, the program ends by the same signal.
  if (int signal = PendingSignal(); signal != 0) EndBySignal(signal);
  return startError == 0 ? StartOutcome::Ran : OutcomeOf(startError);
}

}  // namespace z27::posix
