// TextConsole: the one text screen of the program, with its print statements, its
// formatted statements and the housekeeping around a command and at the end.
//
// The console writes into the screen model (screen.h) by the rules of the PC text
// screen: a cursor with a pending wrap in column W + 1, a scroll area of rows 1 to
// H - 1 that scrolls when a new line leaves its last row, and the function-key line on
// row H, which is never scrolled. When standard output was redirected at start, printed
// text goes there instead of onto the screen; clearing, cursor placement and the
// function-key line still act on the screen.
//
// The model is shown on the terminal only when the program is about to wait (Present):
// every operation here changes the model alone.
//
// Operations that can fail end the run through RunTimeError (run_time_error.h); they
// take the caller's source location to name the failure place.
#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "platform/output_sink.h"
#include "platform/screen.h"

namespace z27 {

struct ConsoleSetup {
  int width = 80;                          // W: 80, or 40 on a narrow terminal
  int height = 25;                         // H: 4 to 255
  Display* display = nullptr;              // where the screen is shown; nullptr: nowhere
  OutputSink* redirectedOutput = nullptr;  // standard output when it is not the terminal
};

class TextConsole {
 public:
  explicit TextConsole(const ConsoleSetup& setup);

  // --- Print statements of the program -------------------------------------------
  void HideKeyLine();
  void ToggleKeyLine();
  void ClearScreen();
  void TabToColumn(int16_t n);
  // A plain item, or an item of the open formatted statement (errors 5 and 13).
  void PrintText(std::string_view text,
                 std::source_location where = std::source_location::current());
  void EndLine();
  void EndStatement();
  // The row on which the next printed character would appear: the cursor's row, or,
  // while the wrap is pending, the row that the next new line moves to (not the row of
  // the position itself). Neither the position nor the screen changes.
  int16_t CursorRow() const;
  // Run-time error 5 when the row is outside 1 to H - 1 (or H while the function-key
  // line is hidden) or the column outside 1 to W.
  void MoveCursor(int16_t row, int16_t column,
                  std::source_location where = std::source_location::current());

  // --- Formatted statements --------------------------------------------------------
  // Opens a formatted statement with a copy of the format; nothing is written.
  void PrintUsing(std::string_view format);
  // An integer item of the open formatted statement (errors 5 and 13).
  void PrintInteger(int16_t value, std::source_location where = std::source_location::current());

  // --- Characters, lines and messages ----------------------------------------------
  // One character at the cursor: CR and LF are a new line; every other code is stored
  // as a character (codes below 32 show their PC symbol) and moves the cursor on.
  // Both follow the redirection of standard output: while it is redirected, the
  // character or line end goes there, as the platform's line end, and the screen is
  // left alone.
  void PutChar(uint8_t c);
  void NewLine();
  // A message of the program's own (the end's texts, the answer's echo) from the
  // console position: every character as PutChar writes it, a CR LF pair as one line
  // end.
  void WriteMessage(std::string_view text);

  // --- Around a command and at the end ---------------------------------------------
  void ReleaseConsole();
  // After a command: `displayCursor` is where the terminal says the command left its
  // cursor (taken into the screen where it lies beyond it); nothing when it did not
  // say, and the console position stays where it was, a pending wrap included.
  void ReclaimConsole(std::optional<TerminalPosition> displayCursor);
  void RestoreConsole();

  // --- The console's state -----------------------------------------------------------
  int Width() const { return screen_.Width(); }
  int Height() const { return screen_.Height(); }
  bool OutputRedirected() const { return setup_.redirectedOutput != nullptr; }
  // The console position; column W + 1 is the pending wrap.
  TerminalPosition Position() const { return TerminalPosition{row_, column_}; }
  // Shows the model on the terminal and sends redirected output; called before every
  // wait (a key, a command, the end).
  void Present();

  const Screen& screen() const { return screen_; }

 private:
  // The answer line is part of the console: the answer input and its view draw what is
  // typed on the screen whatever the redirection, place the console position and set
  // the cursor's looks. ConsoleProbe (tests/support) gives the tests the same reach.
  friend class AnswerInput;
  friend class LineView;
  friend struct ConsoleProbe;

  int ScrollTop() const { return 1; }
  int ScrollBottom() const { return screen_.Height() - 1; }
  bool KeyLineShown() const { return keyLineShown_; }
  // PutChar and NewLine on the screen, whatever the redirection.
  void PutCharOnScreen(uint8_t c);
  // Every character of text as PutChar writes it; on the screen the characters that
  // fit into the row go into its cells at once.
  void PutText(std::string_view text);
  void NewLineOnScreen();
  // Sets the console position without the range check of MoveCursor.
  // REQUIRES: 1 <= row <= H, 1 <= column <= W + 1.
  void SetPosition(int row, int column);
  // The terminal of redirected standard output has ended the line there itself (it
  // echoed a typed line and its line end): what follows starts in its column 1.
  void LineEndedByEcho();
  // How the display's cursor looks while the program waits for a key.
  void ShowCursor(CursorShape shape);
  void HideCursor();
  void Bell();

  struct Field {
    enum Kind { None, Text, Number } kind = None;
    int width = 0;
  };

  void WriteRedirectedChar(uint8_t c);
  void Touch();
  int CurrentColumn() const;
  void DrawKeyLine();
  void ScanToField();
  void StartItem(Field::Kind kind);
  void WriteField(std::string_view text);

  ConsoleSetup setup_;
  Screen screen_;
  int row_ = 1;
  int column_ = 1;
  int redirectedColumn_ = 1;
  bool keyLineShown_ = false;
  bool drawn_ = false;

  // The open formatted statement.
  bool formatted_ = false;
  std::string format_;
  size_t scan_ = 0;
  Field pending_;
};

}  // namespace z27
