#include "platform/posix/terminal_guard.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace z27::posix {
namespace {

// Everything the handlers touch lives here, written by the main path only while the
// handlers cannot run on a half-written value (signals blocked), read by the handlers.
struct GuardState {
  int fd = -1;
  termios startMode{};
  volatile sig_atomic_t haveStartMode = 0;
  std::array<char, 255> restoreBytes{};
  volatile sig_atomic_t restoreLength = 0;
  volatile sig_atomic_t childPid = 0;
  volatile sig_atomic_t pendingSignal = 0;
  volatile sig_atomic_t resized = 0;
  bool installed = false;
};

GuardState guard;

constexpr std::array kEndingSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// The faults that a call or an instruction raises (never blocked: a blocked one of
// them would end the process without its handler).
constexpr std::array kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
// Every other signal whose default action ends the process, where the system has it;
// the real-time signals are added when the handlers are installed.
constexpr int kOtherEndingSignals[] = {
    SIGUSR1,   SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

// The ending signals and the other ending signals: blocked while a handler runs and
// while the main path changes what the handlers read. Built once, on the main path.
const sigset_t& HeldSignals() {
  static const sigset_t held = [] {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kEndingSignals) sigaddset(&set, signal);
    for (int signal : kOtherEndingSignals) sigaddset(&set, signal);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
#endif
    return set;
  }();
  return held;
}

// Async-signal-safe: tcsetattr and write only.
void RestoreFromHandler() {
  if (!guard.haveStartMode) return;
  int savedErrno = errno;
  tcsetattr(guard.fd, TCSADRAIN, &guard.startMode);
  size_t length = static_cast<size_t>(guard.restoreLength);
  const char* bytes = guard.restoreBytes.data();
  while (length > 0) {
    ssize_t n = write(guard.fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
  errno = savedErrno;
}

// Ends the process by `signal` with its default action: the handler is taken away, the
// signal unblocked (it is blocked while its handler runs) and raised again.
[[noreturn]] void DieBy(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  _exit(128 + signal);  // only when the default action does not end the process
}

void OnEndingSignal(int signal) {
  if (guard.childPid != 0) {
    // The command owns the terminal now: SIGTERM and SIGHUP are meant for it too, and
    // the launch ends the program by the signal once the command is over.
    if (signal == SIGTERM || signal == SIGHUP) {
      kill(static_cast<pid_t>(guard.childPid), signal);
      guard.pendingSignal = signal;
    }
    return;
  }
  RestoreFromHandler();
  DieBy(signal);
}

// The crash signals and the other ending signals: the terminal is restored and the
// program ends, also while a command runs.
void OnCrashSignal(int signal) {
  RestoreFromHandler();
  DieBy(signal);
}

void OnWindowChange(int) { guard.resized = 1; }

void Install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  // No handler may interrupt another one halfway through a restore.
  action.sa_mask = HeldSignals();
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

// Runs `change` with the guarded signals blocked, so that no handler sees it half done.
template <typename Change>
void WithSignalsBlocked(Change change) {
  sigset_t old;
  sigprocmask(SIG_BLOCK, &HeldSignals(), &old);
  change();
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
  if (guard.installed) return;
  guard.installed = true;
  for (int signal : kEndingSignals) Install(signal, OnEndingSignal);
  for (int signal : kCrashSignals) Install(signal, OnCrashSignal);
  for (int signal : kOtherEndingSignals) Install(signal, OnCrashSignal);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) Install(signal, OnCrashSignal);
#endif
  Install(SIGWINCH, OnWindowChange);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

void GuardTerminal(int fd) {
  termios mode{};
  if (tcgetattr(fd, &mode) != 0) {
    // No terminal (any more): nothing to restore, and never a write to a reused fd.
    WithSignalsBlocked([] { guard.haveStartMode = 0; });
    return;
  }
  WithSignalsBlocked([&] {
    guard.fd = fd;
    guard.startMode = mode;
    guard.haveStartMode = 1;
  });
}

void SetRestoreBytes(std::string_view bytes) {
  WithSignalsBlocked([&] {
    size_t length = std::min(bytes.size(), guard.restoreBytes.size());
    std::memcpy(guard.restoreBytes.data(), bytes.data(), length);
    guard.restoreLength = static_cast<sig_atomic_t>(length);
  });
}

bool TakeWindowResized() {
  if (!guard.resized) return false;
  guard.resized = 0;
  return true;
}

void ForwardSignalsTo(int childPid) {
  WithSignalsBlocked([&] {
    guard.childPid = childPid;
    if (childPid != 0) guard.pendingSignal = 0;
  });
}

int PendingSignal() { return guard.pendingSignal; }

void EndBySignal(int signal) {
  WithSignalsBlocked([] { guard.childPid = 0; });
  RestoreTerminalNow();
  DieBy(signal);
}

void RestoreTerminalNow() {
  WithSignalsBlocked([] { RestoreFromHandler(); });
}

}  // namespace z27::posix
