/*
 * Reads the screen model cell by cell into plain strings that tests can compare.
 */
#include "tests/support/screen_dump.h"

#include <cassert>

namespace z27 {

std::string ScreenRow(const Screen& screen, int row) {
  std::string text;
  for (int column = 1; column <= screen.Width(); ++column) {
    text += static_cast<char>(screen.At(row, column).code);
  }
  return text;
}

std::string TrimmedScreenRow(const Screen& screen, int row) {
  std::string text = ScreenRow(screen, row);
  // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string PaddedRow(std::string_view text, int width) {
  assert(text.size() <= static_cast<size_t>(width));
  std::string row(text);
  row.resize(static_cast<size_t>(width), ' ');
  return row;
}

}  // namespace z27
