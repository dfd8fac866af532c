// The terminal guard: puts the terminal back the way the program found it on every way
// out, the signals included, and passes signals on to a launched command.
//
// The guard keeps, in static storage, the terminal's mode as found at start and the
// bytes that make the cursor visible in its start-up shape with normal attributes. The
// signal handlers use only these and async-signal-safe calls (tcsetattr, write, kill,
// sigaction, raise): SIGTERM, SIGHUP, SIGINT and SIGQUIT (sent by another process; the
// keys send no signals in raw mode), the crash signals SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT, SIGSYS and SIGTRAP, and every other signal whose default action ends the
// process (SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, the
// real-time signals, and where the system has them SIGPWR, SIGSTKFLT, SIGPOLL, SIGEMT
// and SIGLOST) restore the terminal and end the process by the same signal; the crash
// signals do so also while a command runs when the program's own instructions raised
// them. While a command runs, every other ending signal is passed on to the command,
// and the program ends by it once the command is over (ForwardSignalsTo).
// SIGTSTP (the program suspended from outside) restores the terminal and then stops
// the program; SIGCONT puts raw mode and keypad-transmit mode back and sets a flag that
// TakeResumed() reads, so that the whole screen is drawn again. SIGWINCH only sets a
// flag that TakeWindowResized() reads; SIGPIPE is ignored, so that redirected output
// into a closed pipe does not end the run.
//
// It is not for the terminal's normal use: raw mode and the screen belong to
// PosixTerminal and the renderer.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string_view>

namespace z27::posix {

// Installs the handlers of all the signals above; a second call changes nothing.
void InstallSignalHandlers();

// The program's start, in two steps, so that the first frame is not kept waiting for
// some forty system calls. First: the handlers of SIGTERM, SIGHUP, SIGINT, SIGQUIT, the
// crash signals and the job-control signals, SIGPIPE ignored, and every other ending
// signal held (blocked) until its handler is in, so that one that arrives meanwhile is
// acted on then.
void InstallFirstSignalHandlers();
// Then, once the first frame is out, before a command starts and at the end: the
// handlers of the held signals, and the signals let through. Nothing when nothing is
// held. Never within a GuardChanges hold, whose end would block them again.
void InstallHeldSignalHandlers();

// Saves the mode of the terminal open on fd, as found now (or as the caller has just
// read it: `found`), for every restore. When fd is no terminal (-1: the terminal is
// closed), nothing is guarded any more.
void GuardTerminal(int fd, const termios* found = nullptr);

// While one lives on the main path, the signals that the guard's changes are kept from
// (the ending and job-control ones) are blocked, and the changes block nothing on their
// own: a row of them costs one block and one unblock. A signal that arrives meanwhile is
// acted on when the hold ends. Not for a change of the terminal's mode: in the
// background that is to stop the program (SIGTTOU), not to go through.
class GuardChanges {
 public:
  GuardChanges();
  ~GuardChanges() { End(); }
  GuardChanges(const GuardChanges&) = delete;
  GuardChanges& operator=(const GuardChanges&) = delete;
  // Ends the hold before the end of the scope.
  void End();

 private:
  bool counted_ = false;  // counted in the holds in effect
  bool holding_ = false;  // the outermost hold, which blocked the signals
  sigset_t before_;
};

// The bytes written to the guarded terminal on every restore: cursor visible, start-up
// cursor shape, normal attributes. Longer byte strings are cut to 255 bytes.
void SetRestoreBytes(std::string_view bytes);

// The bytes written to the guarded terminal when the program goes on after a stop in
// raw mode: keypad-transmit mode. Longer byte strings are cut to 255 bytes.
void SetResumeBytes(std::string_view bytes);

// The program's raw mode, now in effect on the guarded terminal; nullptr: the terminal
// is back in its start mode (around a command, at the end). A stop restores the
// terminal, and the program's going on sets this mode again, only while it is in effect.
void GuardRawMode(const termios* rawMode);

// True once after the terminal changed its size (SIGWINCH).
bool TakeWindowResized();

// True once after the program went on after a stop in raw mode (SIGCONT): what the
// terminal shows, its cursor included, is not known any more.
bool TakeResumed();

// On a teletype (the terminal in its own line mode), from this call until the command
// starts, the terminal's interrupt key (SIGINT) is the break key: pressed at any moment,
// also while a write waits for the terminal (Ctrl-S holds its output), it is kept for
// the next wait for the answer.
void TreatInterruptAsBreak();

// Waits until fd has input to be read (true; also when waiting fails, so that the read
// reports it) or the break key was pressed, now or since the last wait (false).
bool WaitForInputOrBreak(int fd);

// The signals that ForwardSignalsTo passes on: held back by the launch from just
// before the command starts until the guard knows its process.
const sigset_t& ForwardedSignals();

// While a command runs: every ending signal but SIGINT and SIGQUIT goes on to the child
// instead of ending the program (the crash signals too, unless the program's own
// instructions raised them); SIGINT and SIGQUIT are ignored by the program. The
// handlers stay installed (they are not SIG_IGN), so exec gives the child the default
// handlers by itself; resetting them between fork and exec does no harm.
// childPid: the process, or minus the process group, that the signals go to.
void ForwardSignalsTo(int childPid);  // 0: stop forwarding, back to normal handling

// The ending signal that arrived while forwarding (the last one), or 0.
int PendingSignal();

// Restores the terminal and ends the process by that signal (default action). The
// restore is made also when the program is not the terminal's foreground.
[[noreturn]] void EndBySignal(int signal);

// Puts back the mode found at start and writes the restore bytes (cursor shown in its
// start-up shape, normal attributes). For the end sequence; does nothing without a
// guarded terminal.
void RestoreTerminalNow();

}  // namespace z27::posix
