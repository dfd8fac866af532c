/*
 * Moves bytes between the program and redirected standard handles. Output collects in a queue that
 * is written at the limit or on request, while input is taken singly so that a command started
 * later finds the rest.
 */
#include "platform/windows/windows_system.h"

#include <windows.h>

#include <cstdio>

namespace z27::windows {

bool IsConsole(unsigned long standardHandle) {
  DWORD mode = 0;
  HANDLE handle = GetStdHandle(standardHandle);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

StandardOutput::StandardOutput() : handle_(GetStdHandle(STD_OUTPUT_HANDLE)) {}

void StandardOutput::Write(std::string_view bytes) {
  queue_.append(bytes);
  if (queue_.size() >= kQueueLimit) Flush();
}

void StandardOutput::Flush() {
  std::string_view rest = queue_;
  // WriteFile may take part of the bytes, so the loop goes on with the remainder.
  while (!rest.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle_, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr) ||
        written == 0) {
      break;  // a closed pipe, a full disk: the output is lost, the run goes on
    }
    rest.remove_prefix(written);
  }
  // Cleared after a failure too, so lost bytes are not tried again.
  queue_.clear();
}

StandardInput::StandardInput() : handle_(GetStdHandle(STD_INPUT_HANDLE)) {}

std::optional<uint8_t> StandardInput::ReadByte() {
  unsigned char byte = 0;
  DWORD read = 0;
  if (!ReadFile(handle_, &byte, 1, &read, nullptr) || read != 1) return std::nullopt;
  return byte;
}

// Must not wait for input: a file can be read and rewound, a pipe is peeked at before its byte is
// taken, and other handle types give false unread.
bool StandardInput::TakeWaitingLineFeed() {
  unsigned char byte = 0;
  DWORD read = 0;
  switch (GetFileType(handle_)) {
    case FILE_TYPE_DISK: {
      LARGE_INTEGER none{}, at{};
      if (!SetFilePointerEx(handle_, none, &at, FILE_CURRENT)) return false;
      if (!ReadFile(handle_, &byte, 1, &read, nullptr) || read != 1) return false;
      if (byte == '\n') return true;
      SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN);
      return false;
    }
    case FILE_TYPE_PIPE: {
      DWORD available = 0;
      if (!PeekNamedPipe(handle_, &byte, 1, &read, &available, nullptr) || read != 1 ||
          byte != '\n') {
        return false;
      }
      return ReadFile(handle_, &byte, 1, &read, nullptr) && read == 1;
    }
    default:
      return false;
  }
}

}  // namespace z27::windows
