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
// signals and the other ending signals do so also while a command runs.
// SIGWINCH only sets a flag that TakeWindowResized() reads; SIGPIPE is ignored, so that
// redirected output into a closed pipe does not end the run.
//
// It is not for the terminal's normal use: raw mode and the screen belong to
// PosixTerminal and the renderer.
#pragma once

#include <string_view>

namespace z27::posix {

// Installs the handlers of all the signals above. Called once at start, with or
// without a terminal; a second call changes nothing.
void InstallSignalHandlers();

// Saves the mode of the terminal open on fd, as found now, for every restore. When fd
// is no terminal (-1: the terminal is closed), nothing is guarded any more.
void GuardTerminal(int fd);

// The bytes written to the guarded terminal on every restore: cursor visible, start-up
// cursor shape, normal attributes. Longer byte strings are cut to 255 bytes.
void SetRestoreBytes(std::string_view bytes);

// True once after the terminal changed its size (SIGWINCH).
bool TakeWindowResized();

// While a command runs: SIGTERM and SIGHUP go on to the child instead of ending the
// program; SIGINT and SIGQUIT are ignored by the program. The handlers stay installed
// (they are not SIG_IGN), so exec gives the child the default handlers by itself;
// resetting them between fork and exec does no harm.
// childPid: the process, or minus the process group, that the signals go to.
void ForwardSignalsTo(int childPid);  // 0: stop forwarding, back to normal handling

// The terminating signal (SIGTERM or SIGHUP) that arrived while forwarding, or 0.
int PendingSignal();

// Restores the terminal and ends the process by that signal (default action).
[[noreturn]] void EndBySignal(int signal);

// Puts back the mode found at start and writes the restore bytes (cursor shown in its
// start-up shape, normal attributes). For the end sequence; does nothing without a
// guarded terminal.
void RestoreTerminalNow();

}  // namespace z27::posix
