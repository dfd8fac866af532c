#include "services/console/line_editor.h"

#include <algorithm>
#include <array>
#include <cassert>

#include "platform/pc_keys.h"

namespace z27 {
namespace {

using A = EditAction;

// Keys with a character code below 20h, by that code. Code 00h never gets here: it is
// a key without a character code and acts by its scan code.
// clang-format off
constexpr std::array<EditAction, 32> kControlActions = {
    A::Ignore,      A::Place,       A::WordLeft,  A::Break,         // 00 - 03
    A::Place,       A::DeleteToEnd, A::WordRight, A::Beep,          // 04 - 07
    A::Backspace,   A::Tab,         A::Nothing,   A::Home,          // 08 - 0B
    A::Beep,        A::Enter,       A::End,       A::Place,         // 0C - 0F
    A::Place,       A::Place,       A::ToggleInsert, A::Place,      // 10 - 13
    A::ToggleKeyLine, A::Erase,     A::Place,     A::Place,         // 14 - 17
    A::Place,       A::Place,       A::Place,     A::Erase,         // 18 - 1B
    A::Right,       A::Left,        A::Beep,      A::Beep,          // 1C - 1F
};
// clang-format on

struct ScanRange {
  uint8_t first, last;
  EditAction action;
};

// Keys without a character code, by their scan code; every other scan code is a key
// that does nothing.
constexpr ScanRange kScanRanges[] = {
    {scan::kCtrlBreak, scan::kCtrlBreak, A::Break},
    {scan::kLeft, scan::kLeft, A::Left},
    {scan::kRight, scan::kRight, A::Right},
    {scan::kCtrlLeft, scan::kCtrlLeft, A::WordLeft},
    {scan::kCtrlRight, scan::kCtrlRight, A::WordRight},
    {scan::kHome, scan::kHome, A::Home},
    {scan::kEnd, scan::kEnd, A::End},
    {scan::kCtrlEnd, scan::kCtrlEnd, A::DeleteToEnd},
    {scan::kDel, scan::kDel, A::Delete},
    {scan::kIns, scan::kIns, A::ToggleInsert},
    // Keys that only beep.
    {scan::kUp, scan::kUp, A::Beep},
    {scan::kDown, scan::kDown, A::Beep},
    {scan::kPageUp, scan::kPageUp, A::Beep},
    {scan::kPageDown, scan::kPageDown, A::Beep},
    {scan::kCtrlHome, scan::kCtrlHome, A::Beep},
    {scan::kCtrlPageUp, scan::kCtrlPageUp, A::Beep},
    {scan::kCtrlPageDown, scan::kCtrlPageDown, A::Beep},
    {scan::kTab, scan::kTab, A::Beep},  // Shift-Tab
    {scan::kCtrlPrtSc, scan::kCtrlPrtSc, A::Beep},
    {scan::kCtrl2, scan::kCtrl2, A::Beep},
    {scan::kAlt1, scan::kAltEquals, A::Beep},                   // Alt-1 to Alt-=
    {scan::kShiftF1, scan::kAltF10, A::Beep},                   // F1 to F10 with Shift, Ctrl or Alt
    {scan::kShiftF11, scan::kAltF12, A::Beep},                  // F11, F12 with Shift, Ctrl or Alt
    {scan::Letter('Q'), scan::Letter('P'), A::Beep},            // Alt-Q to Alt-P
    {scan::Letter('A'), scan::Letter('L'), A::Beep},            // Alt-A to Alt-L
    {scan::Letter('Z'), scan::Letter('M'), A::Beep},            // Alt-Z to Alt-M
    {kKeyWithoutAction.scan, kKeyWithoutAction.scan, A::Beep},  // keys the PC does not have
};

constexpr std::array<EditAction, 256> kScanActions = [] {
  std::array<EditAction, 256> actions{};
  actions.fill(A::Ignore);
  for (const ScanRange& range : kScanRanges) {
    for (int scan = range.first; scan <= range.last; ++scan) {
      actions[static_cast<size_t>(scan)] = range.action;
    }
  }
  return actions;
}();

// Letters and digits make words; every other byte separates them.
bool IsWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

EditAction ActionOf(PcKey key) {
  if (key.character == character::kNone ||
      (key.character == character::kGreyKey && key.scan != 0)) {
    return kScanActions[key.scan];
  }
  if (key.character < character::kFirstPrintable) return kControlActions[key.character];
  return A::Place;
}

// --- LineEditor ----------------------------------------------------------------------

enum class InsertEffect { SwitchOff, Unchanged, Toggle };

struct LineEditor::Rule {
  EditAction action;
  int (LineEditor::*act)();
  InsertEffect insert;
};

const LineEditor::Rule& LineEditor::RuleOf(EditAction action) {
  using E = InsertEffect;
  // By the action, from Enter on: a character key (Place) has no rule.
  static constexpr Rule kRules[] = {
      {A::Enter, &LineEditor::NoChange, E::SwitchOff},
      {A::Left, &LineEditor::MoveLeft, E::SwitchOff},
      {A::Right, &LineEditor::MoveRight, E::SwitchOff},
      {A::WordLeft, &LineEditor::WordLeft, E::SwitchOff},
      {A::WordRight, &LineEditor::WordRight, E::SwitchOff},
      {A::Home, &LineEditor::Home, E::SwitchOff},
      {A::End, &LineEditor::End, E::SwitchOff},
      {A::DeleteToEnd, &LineEditor::DeleteToEnd, E::SwitchOff},
      {A::Erase, &LineEditor::Erase, E::SwitchOff},
      {A::Nothing, &LineEditor::NoChange, E::SwitchOff},
      {A::Break, &LineEditor::NoChange, E::Unchanged},
      {A::Backspace, &LineEditor::Backspace, E::Unchanged},
      {A::Delete, &LineEditor::Delete, E::Unchanged},
      {A::Tab, &LineEditor::Tab, E::Unchanged},
      {A::ToggleInsert, &LineEditor::NoChange, E::Toggle},
      {A::ToggleKeyLine, &LineEditor::NoChange, E::Unchanged},
      {A::Beep, &LineEditor::Beep, E::Unchanged},
      {A::Ignore, &LineEditor::NoChange, E::Unchanged},
  };
  static_assert([] {
    for (size_t i = 0; i < std::size(kRules); ++i) {
      if (kRules[i].action != static_cast<EditAction>(i + 1)) return false;
    }
    return std::size(kRules) == static_cast<size_t>(A::Ignore);
  }());
  assert(action != A::Place);
  return kRules[static_cast<size_t>(action) - 1];
}

void LineEditor::AddToGroup(uint8_t c) {
  assert(!GroupFull() && c != 0);
  group_.push_back(static_cast<char>(c));
}

bool LineEditor::PlaceGroup() {
  std::string group = std::move(group_);
  group_.clear();
  return Place(group);
}

int LineEditor::Apply(EditAction action) {
  assert(action != A::Place);
  int beeps = group_.empty() || PlaceGroup() ? 0 : 1;
  const Rule& rule = RuleOf(action);
  beeps += (this->*rule.act)();
  if (rule.insert == InsertEffect::SwitchOff) insert_ = false;
  if (rule.insert == InsertEffect::Toggle) insert_ = !insert_;
  return beeps;
}

// The placement is refused as a whole when the text would grow beyond its limit.
bool LineEditor::Place(std::string_view characters) {
  size_t n = characters.size();
  size_t length = insert_ ? text_.size() + n : std::max(text_.size(), cursor_ + n);
  if (length > kMaxLength) return false;
  if (insert_) {
    text_.insert(cursor_, characters);
  } else {
    text_.replace(cursor_, std::min(n, text_.size() - cursor_), characters);
  }
  cursor_ += n;
  return true;
}

int LineEditor::MoveLeft() {
  if (cursor_ > 0) --cursor_;
  return 0;
}

// At the end of the text Right types a blank; it travels in the pending group like any
// typed character (the group is empty here: Apply placed it).
int LineEditor::MoveRight() {
  if (cursor_ < text_.size()) {
    ++cursor_;
  } else {
    AddToGroup(' ');
  }
  return 0;
}

int LineEditor::WordLeft() {
  while (cursor_ > 0 && !IsWordCharacter(text_[cursor_ - 1])) --cursor_;
  while (cursor_ > 0 && IsWordCharacter(text_[cursor_ - 1])) --cursor_;
  return 0;
}

int LineEditor::WordRight() {
  while (cursor_ < text_.size() && IsWordCharacter(text_[cursor_])) ++cursor_;
  while (cursor_ < text_.size() && !IsWordCharacter(text_[cursor_])) ++cursor_;
  return 0;
}

int LineEditor::Home() {
  cursor_ = 0;
  return 0;
}

int LineEditor::End() {
  cursor_ = text_.size();
  return 0;
}

int LineEditor::DeleteToEnd() {
  text_.erase(cursor_);
  return 0;
}

int LineEditor::Erase() {
  text_.clear();
  cursor_ = 0;
  return 0;
}

// At the start of the text Backspace deletes the character under the cursor.
int LineEditor::Backspace() {
  if (cursor_ > 0) {
    text_.erase(--cursor_, 1);
  } else if (!text_.empty()) {
    text_.erase(0, 1);
  }
  return 0;
}

int LineEditor::Delete() {
  if (cursor_ < text_.size()) text_.erase(cursor_, 1);
  return 0;
}

// The tab stops are every 8 characters from the start of the answer, not of the row.
int LineEditor::Tab() {
  size_t blanks = 8 - cursor_ % 8;
  return Place(std::string(blanks, ' ')) ? 0 : 1;
}

int LineEditor::Beep() { return 1; }

int LineEditor::NoChange() { return 0; }

// --- LineView ------------------------------------------------------------------------

LineView::LineView(TextConsole& console, bool drawing) : console_(console), drawing_(drawing) {}

void LineView::Start() {
  shown_.clear();
  at_ = 0;
  aboveTop_ = 0;
  if (drawing_) LeavePendingWrap("", 0);
}

namespace {

// Where two texts first differ (the shorter one's length when it begins the other).
// Most of the line is usually the same, all of it after a key that only moves the
// cursor: the common start is compared whole first, then in blocks.
size_t FirstDifference(std::string_view a, std::string_view b) {
  size_t common = std::min(a.size(), b.size());
  if (a.substr(0, common) == b.substr(0, common)) return common;
  size_t first = 0;
  constexpr size_t kBlock = 16;
  while (first + kBlock <= common && a.substr(first, kBlock) == b.substr(first, kBlock)) {
    first += kBlock;
  }
  // They differ before `common`, since their common starts were not the same.
  while (a[first] == b[first]) ++first;
  return first;
}

}  // namespace

void LineView::Show(std::string_view text, size_t cursor) {
  assert(cursor <= text.size());
  if (!drawing_) {
    shown_ = text;
    at_ = cursor;
    return;
  }
  size_t first = FirstDifference(shown_, text);
  if (first < shown_.size() || first < text.size()) {
    // Rewrite from the first position that changed; blank what the text left.
    MoveTo(first, text);
    for (size_t i = first; i < text.size(); ++i) Write(static_cast<uint8_t>(text[i]));
    for (size_t i = text.size(); i < shown_.size(); ++i) Write(' ');
    at_ = std::max(text.size(), shown_.size());
    shown_ = text;
  }
  MoveTo(cursor, text);
  LeavePendingWrap(text, cursor);
}

// Left steps go back cell by cell; right moves rewrite the characters passed over,
// which are the same on the screen and in the text up to here.
void LineView::MoveTo(size_t index, std::string_view text) {
  for (; at_ > index; --at_) StepLeft();
  for (; at_ < index; ++at_) Write(static_cast<uint8_t>(text[at_]));
}

// The cursor does not stay in the pending wrap: the character under it (a blank at the
// end of the text) is written again, which takes it to column 1 of the next row,
// scrolling if needed, and the cursor steps back onto that cell.
void LineView::LeavePendingWrap(std::string_view text, size_t cursor) {
  if (aboveTop_ > 0 || console_.Position().column != console_.Width() + 1) return;
  Write(cursor < text.size() ? static_cast<uint8_t>(text[cursor]) : ' ');
  StepLeft();
}

void LineView::StepLeft() {
  int row = console_.Position().row;
  int column = console_.Position().column;
  if (aboveTop_ > 0 || (column == 1 && row == console_.ScrollTop())) {
    ++aboveTop_;  // moving left never scrolls
  } else if (column > 1) {
    console_.SetPosition(row, std::min(column - 1, console_.Width()));
  } else {
    console_.SetPosition(row - 1, console_.Width());
  }
}

void LineView::Write(uint8_t c) {
  if (aboveTop_ > 0) {
    --aboveTop_;  // that cell has scrolled away
    return;
  }
  console_.PutCharOnScreen(c);
}

}  // namespace z27
