// The screen model as text, for tests that compare what the screen shows: one row as
// the string of its character codes.
#pragma once

#include <string>
#include <string_view>

#include "platform/screen.h"

namespace z27 {

// Row `row` of the screen, every column, as its character codes.
// REQUIRES: 1 <= row <= screen.Height().
std::string ScreenRow(const Screen& screen, int row);

// The same without the blanks at its end.
std::string TrimmedScreenRow(const Screen& screen, int row);

// `text` filled up with blanks to `width` characters: a whole row as ScreenRow gives it.
// REQUIRES: text.size() <= width.
std::string PaddedRow(std::string_view text, int width = 80);

}  // namespace z27
