#include "services/console/text_console.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "services/errors/run_time_error.h"

namespace z27 {

TextConsole::TextConsole(const ConsoleSetup& setup)
    : setup_(setup), screen_(setup.width, setup.height) {}

// --- Characters, lines and messages ----------------------------------------------------

void TextConsole::PutChar(uint8_t c) {
  if (OutputRedirected()) {
    WriteRedirectedChar(c);
  } else {
    PutCharOnScreen(c);
  }
}

void TextConsole::PutCharOnScreen(uint8_t c) {
  if (c == '\r' || c == '\n') {
    NewLineOnScreen();
    return;
  }
  // A character after the last column first resolves the pending wrap. Control codes
  // are stored like any other character: the screen shows their PC symbols.
  if (column_ == Width() + 1) NewLineOnScreen();
  Touch();
  screen_.At(row_, column_) = Cell{c, kNormalAttribute};
  ++column_;
}

void TextConsole::PutText(std::string_view text) {
  if (OutputRedirected()) {
    for (char c : text) WriteRedirectedChar(static_cast<uint8_t>(c));
    return;
  }
  size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<uint8_t>(text[i]);
    if (c == '\r' || c == '\n' || column_ > Width()) {
      PutCharOnScreen(c);
      ++i;
      continue;
    }
    Touch();
    Cell* cell = &screen_.At(row_, column_);
    size_t end = std::min(text.size(), i + static_cast<size_t>(Width() - column_ + 1));
    size_t from = i;
    for (; i < end && text[i] != '\r' && text[i] != '\n'; ++i, ++cell) {
      *cell = Cell{static_cast<uint8_t>(text[i]), kNormalAttribute};
    }
    column_ += static_cast<int>(i - from);
  }
}

void TextConsole::NewLine() {
  if (OutputRedirected()) {
    WriteRedirectedChar('\n');
  } else {
    NewLineOnScreen();
  }
}

void TextConsole::WriteMessage(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(text[i]);
    // A carriage return and line feed pair is one line end.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    PutChar(c);
  }
}

void TextConsole::NewLineOnScreen() {
  Touch();
  column_ = 1;
  // From the function-key line a new line goes back into the scroll area.
  if (row_ == Height()) row_ = ScrollBottom();
  if (row_ == ScrollBottom()) {
    screen_.ScrollUp(ScrollTop(), ScrollBottom());
  } else {
    ++row_;
  }
}

void TextConsole::WriteRedirectedChar(uint8_t c) {
  if (c == '\r' || c == '\n') {
    setup_.redirectedOutput->Write(setup_.redirectedOutput->LineEnd());
    redirectedColumn_ = 1;
  } else {
    char byte = static_cast<char>(c);
    setup_.redirectedOutput->Write(std::string_view(&byte, 1));
    ++redirectedColumn_;
  }
}

void TextConsole::Touch() {
  drawn_ = true;
  screen_.cursorVisible = false;
}

// The column that printed text goes on from: the screen's, or the standard-output
// column while output is redirected.
int TextConsole::CurrentColumn() const { return OutputRedirected() ? redirectedColumn_ : column_; }

// --- Print statements ----------------------------------------------------------------

void TextConsole::PrintText(std::string_view text, std::source_location where) {
  if (formatted_) {
    ServiceCall call(where);
    StartItem(Field::Text);
    WriteField(text);
    ScanToField();
    return;
  }
  // The fit rule: a text that does not fit into the rest of the line starts a new one,
  // unless it is empty or the line is still empty anyway.
  int room = Width() - CurrentColumn() + 1;
  if (!text.empty() && static_cast<int>(text.size()) > room && CurrentColumn() != 1) {
    NewLine();
  }
  PutText(text);
}

void TextConsole::TabToColumn(int16_t n) {
  int target = (n - 1 < 0 ? 0 : n - 1) % Width();
  int current = CurrentColumn() - 1;  // W while the wrap is pending
  if (current > target) {
    NewLine();
    current = 0;
  }
  for (; current < target; ++current) PutChar(' ');
}

void TextConsole::EndLine() {
  NewLine();
  EndStatement();
}

void TextConsole::EndStatement() {
  formatted_ = false;
  format_.clear();
  scan_ = 0;
  pending_ = Field{};
}

int16_t TextConsole::CursorRow() const {
  if (column_ <= Width()) return static_cast<int16_t>(row_);
  // While the wrap is pending: the row that the next new line moves to.
  if (row_ == Height() || row_ == ScrollBottom()) return static_cast<int16_t>(ScrollBottom());
  return static_cast<int16_t>(row_ + 1);
}

void TextConsole::MoveCursor(int16_t row, int16_t column, std::source_location where) {
  ServiceCall call(where);
  bool rowValid =
      (row >= ScrollTop() && row <= ScrollBottom()) || (row == Height() && !keyLineShown_);
  bool columnValid = column >= 1 && column <= Width();
  if (!rowValid || !columnValid) RunTimeError(errors::kIllegalFunctionCall);
  Touch();
  row_ = row;
  column_ = column;
}

void TextConsole::ClearScreen() {
  Touch();
  screen_.ClearRows(ScrollTop(), ScrollBottom());
  DrawKeyLine();
  row_ = ScrollTop();
  column_ = 1;
}

// --- The function-key line -----------------------------------------------------------

void TextConsole::HideKeyLine() {
  if (!keyLineShown_) return;
  keyLineShown_ = false;
  DrawKeyLine();
}

void TextConsole::ToggleKeyLine() {
  keyLineShown_ = !keyLineShown_;
  DrawKeyLine();
}

void TextConsole::DrawKeyLine() {
  Touch();
  int savedRow = row_;
  int savedColumn = column_;
  screen_.ClearRows(Height(), Height());
  if (keyLineShown_) {
    // Each key takes 8 columns: its number, its label (the program defines no key
    // texts, so blanks) filling up to 7 columns, and one blank.
    row_ = Height();
    column_ = 1;
    for (int key = 1; key <= Width() / 8; ++key) {
      std::string number = std::to_string(key);
      for (char digit : number) PutCharOnScreen(static_cast<uint8_t>(digit));
      for (size_t i = number.size(); i < 8; ++i) PutCharOnScreen(' ');
    }
  }
  row_ = savedRow;
  column_ = savedColumn;
}

// --- Formatted statements ------------------------------------------------------------

void TextConsole::PrintUsing(std::string_view format) {
  EndStatement();
  formatted_ = true;
  format_ = format;
}

void TextConsole::PrintInteger(int16_t value, std::source_location where) {
  ServiceCall call(where);
  StartItem(Field::Number);
  int magnitude = std::abs(static_cast<int>(value));
  std::string digits = std::to_string(magnitude);
  if (value < 0) digits.insert(digits.begin(), '-');
  int positions = pending_.width;
  if (static_cast<int>(digits.size()) <= positions) {
    for (int i = static_cast<int>(digits.size()); i < positions; ++i) PutChar(' ');
  } else {
    PutChar('%');
  }
  PutText(digits);
  ScanToField();
}

// Finds the field for the next item, starting the format afresh when no field is
// pending; the item must match its kind.
void TextConsole::StartItem(Field::Kind kind) {
  if (pending_.kind == Field::None) {
    scan_ = 0;
    ScanToField();
    if (pending_.kind == Field::None) RunTimeError(errors::kIllegalFunctionCall);
  }
  if (pending_.kind != kind) RunTimeError(errors::kTypeMismatch);
}

// A text in a text field: cut to the field's width, or filled up with blanks.
void TextConsole::WriteField(std::string_view text) {
  size_t width = static_cast<size_t>(pending_.width);
  PutText(text.substr(0, width));
  for (size_t i = text.size(); i < width; ++i) PutChar(' ');
}

// Writes the literal characters from the scan position up to the next field and makes
// that field pending; none is pending when the format is used up.
void TextConsole::ScanToField() {
  pending_ = Field{};
  while (scan_ < format_.size()) {
    char c = format_[scan_];
    if (c == '#') {
      size_t end = format_.find_first_not_of('#', scan_);
      if (end == std::string::npos) end = format_.size();
      pending_ = Field{Field::Number, static_cast<int>(end - scan_)};
      scan_ = end;
      return;
    }
    if (c == '\\') {
      size_t close = format_.find_first_not_of(' ', scan_ + 1);
      if (close != std::string::npos && format_[close] == '\\') {
        pending_ = Field{Field::Text, static_cast<int>(close - scan_ + 1)};
        scan_ = close + 1;
        return;
      }
    }
    PutChar(static_cast<uint8_t>(c));
    ++scan_;
  }
}

// --- Around a command and at the end -------------------------------------------------

void TextConsole::ReleaseConsole() {
  screen_.cursorVisible = true;
  screen_.cursorShape = CursorShape::StartUp;
  Present();
}

void TextConsole::ReclaimConsole(std::optional<TerminalPosition> displayCursor) {
  if (displayCursor) {
    // A terminal larger than the screen may answer beyond it.
    row_ = std::clamp(displayCursor->row, 1, Height());
    column_ = std::clamp(displayCursor->column, 1, Width());
  }
  // What the command left on the terminal is not known; the model stops claiming
  // anything about it, so that nothing is drawn over it.
  screen_.Forget();
  screen_.cursor = TerminalPosition{row_, std::min(column_, Width())};
  if (setup_.display != nullptr) setup_.display->AssumeShown(screen_);
  screen_.cursorVisible = false;
}

void TextConsole::RestoreConsole() {
  if (!drawn_) {
    if (setup_.redirectedOutput != nullptr) setup_.redirectedOutput->Flush();
    return;
  }
  // The bottom row goes back to blank, whatever a command or the user put there.
  keyLineShown_ = false;
  DrawKeyLine();
  screen_.cursorVisible = true;
  screen_.cursorShape = CursorShape::StartUp;
  Present();
}

// --- The answer line's own operations -----------------------------------------------

void TextConsole::SetPosition(int row, int column) {
  assert(row >= 1 && row <= Height() && column >= 1 && column <= Width() + 1);
  Touch();
  row_ = row;
  column_ = column;
}

void TextConsole::LineEndedByEcho() { redirectedColumn_ = 1; }

void TextConsole::ShowCursor(CursorShape shape) {
  screen_.cursorVisible = true;
  screen_.cursorShape = shape;
}

void TextConsole::HideCursor() { screen_.cursorVisible = false; }

void TextConsole::Bell() {
  if (setup_.display != nullptr) setup_.display->Bell();
}

void TextConsole::Present() {
  // The display's cursor follows the console position; in the pending wrap it stays
  // on the last column.
  screen_.cursor = TerminalPosition{row_, column_ > Width() ? Width() : column_};
  if (setup_.display != nullptr) setup_.display->Present(screen_);
  if (setup_.redirectedOutput != nullptr) setup_.redirectedOutput->Flush();
}

}  // namespace z27
