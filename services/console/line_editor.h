// The line editor of the answer line: what each key does to the answer being typed,
// and how the answer is kept up to date on the screen.
//
// LineEditor is the edit state alone (text, cursor index, insert mode and the pending
// group of typed characters not yet placed) with the keys' actions; it draws nothing
// and can be driven key by key in a test. The key table that maps a PC key (character
// code and scan code) to its action is data: ActionOf.
//
// LineView draws the state through the console after each change: it rewrites the text
// from the first position that changed, writes blanks over cells that the text no
// longer covers and takes the cursor back to its place. The cursor moves left one cell
// at a time, from column 1 to the last column of the row above, and never scrolls;
// moving right rewrites the characters passed over; the cursor is never left in the
// pending wrap.
//
// Not here: reading keys, the prompt, ending the line and taking the item out of it
// (answer_input.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/key_source.h"
#include "services/console/text_console.h"

namespace z27 {

enum class EditAction : uint8_t {
  Place,          // a character key: its character goes into the pending group
  Enter,          // end the editing
  Left,           // one character left
  Right,          // one character right; at the end of the text a blank is typed
  WordLeft,       // to the start of this or the previous word
  WordRight,      // to the start of the next word
  Home,           // to the start of the text
  End,            // to the end of the text
  DeleteToEnd,    // delete from the cursor to the end
  Erase,          // erase the whole text
  Nothing,        // Ctrl-Enter: nothing but switching insert mode off
  Break,          // a break key (Ctrl-C, Ctrl-Break)
  Backspace,      // delete left of the cursor (under it at the start)
  Delete,         // delete under the cursor
  Tab,            // blanks up to the next tab stop of the answer
  ToggleInsert,   // insert mode on or off
  ToggleKeyLine,  // the function-key line on or off
  Beep,           // a key without an action that sounds the bell
  Ignore,         // a key without an action that does nothing
};

// The action of a key by the key table: keys with a character code act by it (and
// most characters are placed); keys without one by their scan code. The grey keys of
// the enhanced keyboard (character E0h with a scan code) act like their twins.
EditAction ActionOf(PcKey key);

class LineEditor {
 public:
  static constexpr size_t kMaxLength = 255;  // bytes of the text
  static constexpr size_t kGroupLimit = 16;  // characters of the pending group

  // Empty text, cursor at 0, overwrite mode, no pending group.
  LineEditor() = default;

  const std::string& Text() const { return text_; }
  size_t Cursor() const { return cursor_; }
  bool InsertMode() const { return insert_; }
  const std::string& Group() const { return group_; }
  bool GroupFull() const { return group_.size() >= kGroupLimit; }

  // Adds a typed character to the pending group.
  // REQUIRES: !GroupFull(), c != 0 (the text never holds a NUL byte).
  void AddToGroup(uint8_t c);

  // Places the pending group at the cursor (in insert mode the rest of the text moves
  // right, in overwrite mode the characters under it are replaced) and empties it.
  // Returns false, with nothing placed, when the text would grow beyond kMaxLength:
  // the caller beeps once.
  bool PlaceGroup();

  // Does what an editing key does, after placing the pending group. Returns how many
  // beeps the user hears: one for a refused group, one for a refused Tab, one for a
  // key that beeps. Enter, Break and ToggleKeyLine change nothing but the insert mode
  // here: the caller acts on them.
  // REQUIRES: action != EditAction::Place.
  int Apply(EditAction action);

 private:
  struct Rule;
  static const Rule& RuleOf(EditAction action);

  bool Place(std::string_view characters);
  int MoveLeft();
  int MoveRight();
  int WordLeft();
  int WordRight();
  int Home();
  int End();
  int DeleteToEnd();
  int Erase();
  int Backspace();
  int Delete();
  int Tab();
  int Beep();
  int NoChange();

  std::string text_;
  size_t cursor_ = 0;
  bool insert_ = false;
  std::string group_;
};

class LineView {
 public:
  // drawing: whether the answer is shown at all (not when both standard input and
  // standard output are redirected). The console must outlive the view.
  LineView(TextConsole& console, bool drawing);

  // Starts an answer at the console position. A pending wrap there is resolved first:
  // the cursor goes to column 1 of the next row (scrolling if needed).
  void Start();

  // Brings the screen up to date with the text and the cursor index.
  // REQUIRES: cursor <= text.size().
  void Show(std::string_view text, size_t cursor);

 private:
  void StepLeft();
  void Write(uint8_t c);
  void MoveTo(size_t index, std::string_view text);
  void LeavePendingWrap(std::string_view text, size_t cursor);

  TextConsole& console_;
  bool drawing_;
  std::string shown_;  // the text as the screen shows it
  size_t at_ = 0;      // the index of the text whose cell the console cursor is on
  // Cells that the cursor stands before the top of the scroll area: on a screen too
  // small for the answer, moving left can reach cells that have scrolled away. The
  // console cursor then waits in row T, column 1, and writes there are not shown.
  size_t aboveTop_ = 0;
};

}  // namespace z27
