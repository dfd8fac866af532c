// The console guard: puts the console back the way the program found it on every way
// out, and turns Ctrl-Break into the break key.
//
// The guard keeps, in static storage, the console's input and output handles with the
// modes and the cursor found at start. Every restore puts these back. The console
// control handler (SetConsoleCtrlHandler) restores on a closed console window, logoff
// and shutdown before the system ends the process; an unhandled-exception filter and a
// terminate handler restore on a crash. Ctrl-Break (CTRL_BREAK_EVENT) becomes a key
// event of the break key in the console's input buffer, so that the wait for a key
// sees it; while a command runs, Ctrl-C and Ctrl-Break are the command's and the
// program ignores them.
//
// Not for: the console's normal use (console_display.h, console_keys.h).
#pragma once

namespace z27::windows {

// Installs the control handler, the exception filter and the terminate handler. Called
// once at start; a second call changes nothing.
void InstallConsoleGuard();

// Saves the modes of the console's input and output handles and its cursor, as found
// now, for every restore. Either handle may be null (no console).
void GuardConsole(void* input, void* output);

// Whether keys are read from the console: only then does Ctrl-Break become the break
// key; without keys it ends the program as the system's default does.
void SetBreakIsKey(bool breakIsKey);

// While a command runs, Ctrl-C and Ctrl-Break are left to it.
void SetCommandRunning(bool running);

// Puts back the modes and the cursor found at start. Does nothing without a console.
void RestoreConsoleNow();

// The console has gone away while the program waited for it: restore what can be
// restored and end the process (exit code 1: no end that the program knows).
[[noreturn]] void EndOnLostConsole();

}  // namespace z27::windows
