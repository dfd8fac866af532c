/*
 * Opens the console by its device names, remembers its state at start and switches its modes
 * around raw input. Open makes an object only when both handles are consoles, and that object then
 * owns them. Sizes and positions are asked of the console at each call and given relative to the
 * visible window. Destruction closes the handles but restores no mode, so LeaveRawMode has to be
 * called before it.
 */
#include "platform/windows/console_device.h"

#include <windows.h>

#include "platform/windows/console_guard.h"

namespace z27::windows {

// The header spells the mode in plain numbers and does not include windows.h; this keeps them
// equal to the system's constants.
static_assert(ConsoleDevice::kRawInputMode == (ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS));

std::unique_ptr<ConsoleDevice> ConsoleDevice::Open() {
  auto open = [](const wchar_t* name) {
    HANDLE handle =
        CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    // GetConsoleMode serves as a probe: it fails on a handle that is not a console.
    if (handle != INVALID_HANDLE_VALUE && !GetConsoleMode(handle, &mode)) {
      CloseHandle(handle);
      return INVALID_HANDLE_VALUE;
    }
    return handle;
  };
  HANDLE input = open(L"CONIN$");
  HANDLE output = open(L"CONOUT$");
  if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE) {
    // One of the two may have opened, and no object exists yet to close it.
    if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
    if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
    return nullptr;
  }
  return std::unique_ptr<ConsoleDevice>(new ConsoleDevice(input, output));
}

ConsoleDevice::ConsoleDevice(void* input, void* output) : input_(input), output_(output) {
  GetConsoleMode(input_, &startInputMode_);
  GetConsoleMode(output_, &startOutputMode_);
  CONSOLE_SCREEN_BUFFER_INFO info;
  // If a query fails, the member keeps its default from the header, such as attribute 07h.
  if (GetConsoleScreenBufferInfo(output_, &info)) startAttribute_ = info.wAttributes;
  CONSOLE_CURSOR_INFO cursor;
  if (GetConsoleCursorInfo(output_, &cursor)) startCursorSize_ = static_cast<int>(cursor.dwSize);
  GuardConsole(input_, output_);
}

ConsoleDevice::~ConsoleDevice() {
  CloseHandle(input_);
  CloseHandle(output_);
}

TerminalSize ConsoleDevice::Size() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(output_, &info)) return TerminalSize{};
  // The window's edges are inclusive, hence the + 1: Top 0 and Bottom 24 make 25 rows.
  return TerminalSize{info.srWindow.Bottom - info.srWindow.Top + 1,
                      info.srWindow.Right - info.srWindow.Left + 1};
}

void ConsoleDevice::EnterRawMode() { SetConsoleMode(input_, kRawInputMode); }

void ConsoleDevice::LeaveRawMode() {
  SetConsoleMode(input_, startInputMode_);
  SetConsoleMode(output_, startOutputMode_);
}

std::optional<TerminalPosition> ConsoleDevice::QueryCursorPosition(int) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(output_, &info)) return std::nullopt;
  // The console counts from 0 within the whole buffer: Y 110 in a window whose Top is 100 becomes
  // row 11.
  return TerminalPosition{info.dwCursorPosition.Y - info.srWindow.Top + 1,
                          info.dwCursorPosition.X - info.srWindow.Left + 1};
}

int ConsoleDevice::ConsoleProcessCount() {
  // Only the count matters: with a list too short for every process the console still
  // answers with the count, and fills in nothing.
  DWORD processes[2];
  return static_cast<int>(GetConsoleProcessList(processes, 2));
}

}  // namespace z27::windows
