#include "platform/posix/terminal_guard.h"

#include <signal.h>
#include <sys/select.h>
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
  termios rawMode{};
  volatile sig_atomic_t rawInEffect = 0;  // the program's raw mode is the terminal's now
  std::array<char, 255> resumeBytes{};
  volatile sig_atomic_t resumeLength = 0;
  volatile sig_atomic_t childPid = 0;
  volatile sig_atomic_t pendingSignal = 0;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t resumed = 0;
  volatile sig_atomic_t interruptIsBreak = 0;  // on a teletype, until the command starts
  volatile sig_atomic_t breakPressed = 0;
  bool firstInstalled = false;  // the handlers of InstallFirstSignalHandlers
  bool allInstalled = false;
  bool othersHeld = false;   // the other ending signals blocked until their handlers are in
  sigset_t othersToRelease;  // those of them that were not blocked before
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

// The ending signals, the other ending signals and the job-control signals: blocked
// while a handler runs and while the main path changes what the handlers read. SIGTTOU
// is among them, so that a restore made while the program is not the terminal's
// foreground (a command has it) is carried out instead of stopping the program. Built
// once, on the main path.
const sigset_t& HeldSignals() {
  static const sigset_t held = [] {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kEndingSignals) sigaddset(&set, signal);
    for (int signal : kOtherEndingSignals) sigaddset(&set, signal);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
#endif
    sigaddset(&set, SIGTSTP);
    sigaddset(&set, SIGCONT);
    sigaddset(&set, SIGTTOU);
    return set;
  }();
  return held;
}

bool IsCrashSignal(int signal) {
  for (int crash : kCrashSignals) {
    if (crash == signal) return true;
  }
  return false;
}

// Async-signal-safe: write only.
void WriteToTerminal(const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t n = write(guard.fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

// Async-signal-safe: tcsetattr and write only.
void RestoreFromHandler() {
  if (!guard.haveStartMode) return;
  int savedErrno = errno;
  tcsetattr(guard.fd, TCSADRAIN, &guard.startMode);
  WriteToTerminal(guard.restoreBytes.data(), static_cast<size_t>(guard.restoreLength));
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

void OnEndingSignal(int signal, siginfo_t* info, void*) {
  // A fault of the program's own instructions (not one sent by another process) ends
  // it at once, whatever it is doing.
  bool ownFault = IsCrashSignal(signal) && info != nullptr && info->si_code > 0;
  if (guard.childPid != 0 && !ownFault) {
    // The command owns the terminal now. The interrupt and quit keys are its own; every
    // other ending signal is meant for it too, and the launch ends the program by the
    // signal once the command is over and the terminal is the program's again.
    if (signal == SIGINT || signal == SIGQUIT) return;
    kill(static_cast<pid_t>(guard.childPid), signal);
    guard.pendingSignal = signal;
    return;
  }
  if (signal == SIGINT && guard.interruptIsBreak) {
    // The interrupt key of a teletype before the command starts: the break key, acted
    // on where the answer is read.
    guard.breakPressed = 1;
    return;
  }
  RestoreFromHandler();
  DieBy(signal);
}

// Raw mode and keypad-transmit mode back after a stop, and the screen to be drawn
// again: the shell has put its own mode on the terminal meanwhile, and the screen may
// show anything.
void Resume() {
  if (!guard.haveStartMode || !guard.rawInEffect) return;
  tcsetattr(guard.fd, TCSADRAIN, &guard.rawMode);
  WriteToTerminal(guard.resumeBytes.data(), static_cast<size_t>(guard.resumeLength));
  guard.resumed = 1;
}

// Suspended from outside (the suspend key is off in raw mode): the terminal is put back
// as on every way out, then the program stops by the signal's default action. When the
// system does not stop it at all (as for a process group that no shell of the session
// looks after), raw mode comes back at once.
void OnStop(int signal) {
  int savedErrno = errno;
  if (guard.rawInEffect) RestoreFromHandler();
  struct sigaction standard {
  }, own{};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signal, &standard, &own);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);  // stops here until SIGCONT
  sigprocmask(SIG_BLOCK, &set, nullptr);
  sigaction(signal, &own, nullptr);
  // Gone on: SIGCONT waits behind this handler, and OnContinue takes raw mode back. Not
  // stopped at all: that is done here.
  sigset_t pending;
  sigpending(&pending);
  if (!sigismember(&pending, SIGCONT)) Resume();
  errno = savedErrno;
}

// Going on after a stop, SIGTSTP's or SIGSTOP's.
void OnContinue(int) {
  int savedErrno = errno;
  Resume();
  errno = savedErrno;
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

void InstallEnding(int signal) {
  struct sigaction action {};
  action.sa_sigaction = OnEndingSignal;
  action.sa_mask = HeldSignals();
  // Every wait of the program retries by itself; the wait for a teletype's answer
  // (pselect, which no signal restarts) ends at the break key.
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigaction(signal, &action, nullptr);
}

// GuardChanges in effect on the main path.
int changesHeld = 0;

// Runs `change` with the guarded signals blocked, so that no handler sees it half done.
template <typename Change>
void WithSignalsBlocked(Change change) {
  if (changesHeld > 0) {
    change();
    return;
  }
  sigset_t old;
  sigprocmask(SIG_BLOCK, &HeldSignals(), &old);
  change();
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

void InstallFirstSignalHandlers() {
  if (guard.firstInstalled) return;
  guard.firstInstalled = true;
  for (int signal : kEndingSignals) InstallEnding(signal);
  for (int signal : kCrashSignals) InstallEnding(signal);
  Install(SIGWINCH, OnWindowChange);
  Install(SIGTSTP, OnStop);
  Install(SIGCONT, OnContinue);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  if (guard.allInstalled) return;
  // The other ending signals wait, blocked, for their handlers (one call for some forty).
  sigset_t others, before;
  sigemptyset(&others);
  for (int signal : kOtherEndingSignals) sigaddset(&others, signal);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&others, signal);
#endif
  sigprocmask(SIG_BLOCK, &others, &before);
  sigemptyset(&guard.othersToRelease);
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&others, signal) == 1 && sigismember(&before, signal) == 0) {
      sigaddset(&guard.othersToRelease, signal);
    }
  }
  guard.othersHeld = true;
}

void InstallSignalHandlers() {
  if (guard.allInstalled) return;
  guard.allInstalled = true;
  InstallFirstSignalHandlers();  // nothing held: every handler goes in now
  for (int signal : kOtherEndingSignals) InstallEnding(signal);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) InstallEnding(signal);
#endif
  if (guard.othersHeld) {
    guard.othersHeld = false;
    sigprocmask(SIG_UNBLOCK, &guard.othersToRelease, nullptr);
  }
}

void InstallHeldSignalHandlers() {
  if (guard.othersHeld) InstallSignalHandlers();
}

GuardChanges::GuardChanges() : counted_(true) {
  if (changesHeld++ > 0) return;  // within another hold
  sigprocmask(SIG_BLOCK, &HeldSignals(), &before_);
  holding_ = true;
}

void GuardChanges::End() {
  if (!counted_) return;
  counted_ = false;
  --changesHeld;
  if (holding_) sigprocmask(SIG_SETMASK, &before_, nullptr);
  holding_ = false;
}

void GuardTerminal(int fd, const termios* found) {
  termios mode{};
  if (found != nullptr) {
    mode = *found;
  } else if (tcgetattr(fd, &mode) != 0) {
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

void SetResumeBytes(std::string_view bytes) {
  WithSignalsBlocked([&] {
    size_t length = std::min(bytes.size(), guard.resumeBytes.size());
    std::memcpy(guard.resumeBytes.data(), bytes.data(), length);
    guard.resumeLength = static_cast<sig_atomic_t>(length);
  });
}

void GuardRawMode(const termios* rawMode) {
  WithSignalsBlocked([&] {
    if (rawMode != nullptr) guard.rawMode = *rawMode;
    guard.rawInEffect = rawMode != nullptr ? 1 : 0;
  });
}

bool TakeWindowResized() {
  if (!guard.resized) return false;
  guard.resized = 0;
  return true;
}

bool TakeResumed() {
  if (!guard.resumed) return false;
  guard.resumed = 0;
  return true;
}

void TreatInterruptAsBreak() { guard.interruptIsBreak = 1; }

bool WaitForInputOrBreak(int fd) {
  sigset_t interrupt, before;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  sigprocmask(SIG_BLOCK, &interrupt, &before);
  // SIGINT is let through only inside the wait itself, so that a key pressed just
  // before it still ends it.
  sigset_t waiting = before;
  sigdelset(&waiting, SIGINT);
  while (!guard.breakPressed) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    int ready = pselect(fd + 1, &readable, nullptr, nullptr, nullptr, &waiting);
    // Input, or a failure that the read will report.
    if (!guard.breakPressed && (ready > 0 || errno != EINTR)) break;
  }
  bool pressed = guard.breakPressed;
  guard.breakPressed = 0;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return !pressed;
}

const sigset_t& ForwardedSignals() { return HeldSignals(); }

void ForwardSignalsTo(int childPid) {
  WithSignalsBlocked([&] {
    guard.childPid = childPid;
    if (childPid != 0) {
      guard.pendingSignal = 0;
      guard.interruptIsBreak = 0;  // the command started: the interrupt key is its own
    }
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
