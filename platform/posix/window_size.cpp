/*
 * Finds a window's rows and columns, each with its own fallback. UntoldWindowSize builds the
 * substitute from environment and description; WindowSizeOf uses it where the terminal gives no
 * answer.
 */
#include "platform/posix/window_size.h"

#include <sys/ioctl.h>

#include <cstdlib>

namespace z27::posix {
namespace {

constexpr long kLargest = 9999;

// The environment variable's value when it is a positive number, else 0.
int PositiveVariable(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return 0;
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  // The whole text must be a number from 1 to 9999: "80x" stops before the end and "10000" is too
  // large, so both give 0.
  return *end == '\0' && value > 0 && value <= kLargest ? static_cast<int>(value) : 0;
}

int FirstPositive(int a, int b, int fallback) { return a > 0 ? a : b > 0 ? b : fallback; }

}  // namespace

TerminalSize WindowSizeOf(int fd, const TerminalSize& untold) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return untold;
  return TerminalSize{size.ws_row > 0 ? size.ws_row : untold.rows,
                      size.ws_col > 0 ? size.ws_col : untold.columns};
}

TerminalSize UntoldWindowSize(int descriptionLines, int descriptionColumns) {
  TerminalSize fallback;
  return TerminalSize{
      FirstPositive(PositiveVariable("LINES"), descriptionLines, fallback.rows),
      FirstPositive(PositiveVariable("COLUMNS"), descriptionColumns, fallback.columns)};
}

}  // namespace z27::posix
