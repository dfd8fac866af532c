/*
 * Holds one static record of the console's state and puts it back from the control handler, the
 * crash filter, the terminate handler and EndOnLostConsole. GuardConsole has to fill the record
 * before the program changes any mode, since a restore before that does nothing and a later call
 * would save the changed modes. Two atomic flags, set by the program, tell the control handler
 * what a break means at that moment.
 */
#include "platform/windows/console_guard.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <exception>

#include "platform/windows/console_keys.h"

namespace z27::windows {
namespace {

// What the restores need; set once at start, read by the handlers on their threads.
struct SavedConsole {
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  // Each flag says that its value was really read; without it a restore would write zeros as the
  // mode or the cursor.
  bool inputModeKnown = false;
  bool outputModeKnown = false;
  bool cursorKnown = false;
  DWORD inputMode = 0;
  DWORD outputMode = 0;
  CONSOLE_CURSOR_INFO cursor{};
};

SavedConsole saved;
// Atomic because the system runs the control handler on a thread of its own.
std::atomic<bool> breakIsKey{false};
std::atomic<bool> commandRunning{false};
std::terminate_handler previousTerminate = nullptr;

// Puts the break key into the input buffer, where the wait for a key finds it.
void QueueBreakKey() {
  ConsoleKeyEvent event = CtrlBreakEvent();
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  // A key-down record alone is enough: the key reader takes no break key from a release.
  record.Event.KeyEvent.bKeyDown = TRUE;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = event.virtualKey;
  record.Event.KeyEvent.dwControlKeyState = event.controlState;
  record.Event.KeyEvent.uChar.UnicodeChar = event.character;
  DWORD written = 0;
  WriteConsoleInputW(saved.input, &record, 1, &written);
}

BOOL WINAPI ControlHandler(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      // Tested first, so a running command gets the break even while keys are read. TRUE tells the
      // system that the event is handled, and this process lives on.
      if (commandRunning) return TRUE;
      if (breakIsKey && saved.input != nullptr) {
        QueueBreakKey();
        return TRUE;
      }
      RestoreConsoleNow();
      return FALSE;  // the system's default: the process ends
    default:
      // A closed window, logoff, shutdown: the process is ended after this returns.
      RestoreConsoleNow();
      return FALSE;
  }
}

LONG WINAPI CrashFilter(EXCEPTION_POINTERS*) {
  RestoreConsoleNow();
  // Lets the system's usual crash handling go on once the console is restored.
  return EXCEPTION_CONTINUE_SEARCH;
}

void TerminateHandler() {
  RestoreConsoleNow();
  if (previousTerminate != nullptr) previousTerminate();
  // Reached when there was no earlier handler or it returned; a terminate handler must not return.
  std::abort();
}

}  // namespace

void InstallConsoleGuard() {
  static bool installed = false;
  // A second pass would store TerminateHandler as its own predecessor, and it would then call
  // itself without end.
  if (installed) return;
  installed = true;
  SetConsoleCtrlHandler(ControlHandler, TRUE);
  SetUnhandledExceptionFilter(CrashFilter);
  previousTerminate = std::set_terminate(TerminateHandler);
}

void GuardConsole(void* input, void* output) {
  saved.input = input;
  saved.output = output;
  saved.inputModeKnown = input != nullptr && GetConsoleMode(input, &saved.inputMode);
  saved.outputModeKnown = output != nullptr && GetConsoleMode(output, &saved.outputMode);
  saved.cursorKnown = output != nullptr && GetConsoleCursorInfo(output, &saved.cursor);
}

void SetBreakIsKey(bool isKey) { breakIsKey = isKey; }

void SetCommandRunning(bool running) { commandRunning = running; }

// Only reads the record, so it may run more than once on the way out.
void RestoreConsoleNow() {
  if (saved.inputModeKnown) SetConsoleMode(saved.input, saved.inputMode);
  if (saved.outputModeKnown) SetConsoleMode(saved.output, saved.outputMode);
  if (saved.cursorKnown) SetConsoleCursorInfo(saved.output, &saved.cursor);
}

void EndOnLostConsole() {
  // Has to come first, as ExitProcess does not return.
  RestoreConsoleNow();
  ExitProcess(1);
}

}  // namespace z27::windows
