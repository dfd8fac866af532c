// The size of a terminal's window on a POSIX system, and whether it has changed.
#pragma once

#include "platform/terminal.h"

namespace z27::posix {

// The window size of the terminal open on fd (TIOCGWINSZ); 80 x 25 when it does not
// tell (no terminal, or a size of zero).
TerminalSize WindowSizeOf(int fd);

}  // namespace z27::posix
