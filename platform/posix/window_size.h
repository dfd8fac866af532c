// The size of a terminal's window on a POSIX system, and whether it has changed.
#pragma once

#include "platform/terminal.h"

namespace z27::posix {

// The window size of the terminal open on fd (TIOCGWINSZ). Where it does not tell (no
// terminal, or a size of zero, as on serial lines and some pseudo-terminals), the rows
// or the columns of `untold`.
TerminalSize WindowSizeOf(int fd, const TerminalSize& untold = TerminalSize{});

// The size of a terminal that reports none: the rows from the environment's LINES, else
// the description's lines# (descriptionLines), else 25; the columns from COLUMNS, else
// cols# (descriptionColumns), else 80. Values that are not a positive number count as
// missing.
TerminalSize UntoldWindowSize(int descriptionLines, int descriptionColumns);

}  // namespace z27::posix
