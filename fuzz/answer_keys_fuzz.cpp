// Any sequence of PC keys typed into the answer line, or any redirected standard input
// read as keys, edits it as the line editor's rules say: a plain model of the line,
// kept here beside the program, gives at every moment the program waits for a key (or
// reads the next byte) the text, the cursor index, the insert mode (the cursor's
// shape) and the bells rung so far, and the screen shows the model's text at the
// model's place with the cursor on its cell; nothing else on the screen changes but by
// a scroll, the function-key line by Ctrl-T alone, and redirected output gets the
// prompts, the answers and the messages. Enter gives the item of the model's text (or
// "Redo from start" and the prompt again), a break key ends the answer with the cursor
// after its text, and so does the end of redirected input, with run-time error 62.
//
// The first four input bytes are the setup: byte 0 the screen and the redirections
// (bit 0 40 columns, else 80; bits 1 and 2 the height, 25, 4, 5 or 12 rows; bit 3
// standard output redirected; bit 4 standard input redirected; bit 5 that input is a
// teletype that echoes on standard output; bit 6 it is a pipe, not a file), bytes 1
// and 2 the row and column of the prompt (the column W + 1 is the pending wrap), byte 3
// the length of the prompt.
// From the keyboard every key is then two bytes, a character code and a second byte:
// for the character codes 00h and E0h the key's scan code, and the key was typed while
// the one before it was handled; for any other character code the scan code is the
// second byte shifted right by one, and its bit 0 says that the program has to wait for
// this key (it begins a burst of typing). Redirected input is the rest of the bytes.
//
// The consoles, their screens filled with a pattern that stands for what earlier output
// left there, are the same for every input: each input starts from a copy of one, so
// nothing one input did reaches the next and every fault reproduces from its input.
//
// Code under test: services/console/line_editor.cpp
// Code under test: services/console/answer_input.cpp
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/key_source.h"
#include "platform/screen.h"
#include "services/console/answer_input.h"
#include "services/console/answer_item.h"
#include "services/console/text_console.h"
#include "services/errors/run_time_error.h"
#include "tests/support/console_probe.h"
#include "tests/support/string_sink.h"

// Every input ends in a thrown exception, and before each throw the address checker
// sweeps its whole shadow of the stack for returned frames: a shadow sized from the
// 8 MB main stack costs more than the rest of a short input. A 64 KB one holds this
// shallow call tree many times over, and returned frames are still caught. A quarantine
// of freed memory of 16 MB still holds that of many inputs for the use-after-free
// checks, and keeps the allocator from touching new pages all the time.
extern "C" const char* __asan_default_options() {
  return "max_uar_stack_size_log=16:quarantine_size_mb=16";
}

namespace {

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "answer_keys_fuzz: %s\n", what);
  std::abort();
}

// --- The key table, as the line editor's rules give it -------------------------------

enum class Act {
  Place,
  Enter,
  Left,
  Right,
  WordLeft,
  WordRight,
  Home,
  End,
  DeleteToEnd,
  Erase,
  Nothing,
  Break,
  Backspace,
  Delete,
  Tab,
  ToggleInsert,
  ToggleKeyLine,
  Beep,
  Ignore,
};

Act ActOfControl(uint8_t c) {
  switch (c) {
    case 0x0D:
      return Act::Enter;
    case 0x1D:
      return Act::Left;
    case 0x1C:
      return Act::Right;
    case 0x02:
      return Act::WordLeft;
    case 0x06:
      return Act::WordRight;
    case 0x0B:
      return Act::Home;
    case 0x0E:
      return Act::End;
    case 0x05:
      return Act::DeleteToEnd;
    case 0x1B:
    case 0x15:
      return Act::Erase;
    case 0x0A:
      return Act::Nothing;
    case 0x03:
      return Act::Break;
    case 0x08:
      return Act::Backspace;
    case 0x09:
      return Act::Tab;
    case 0x12:
      return Act::ToggleInsert;
    case 0x14:
      return Act::ToggleKeyLine;
    case 0x07:
    case 0x0C:
    case 0x1E:
    case 0x1F:
      return Act::Beep;
    default:
      return Act::Place;  // 01h, 04h, 0Fh to 11h, 13h, 16h to 1Ah
  }
}

bool Within(uint8_t s, int first, int last) { return s >= first && s <= last; }

Act ActOfScan(uint8_t s) {
  switch (s) {
    case 0x00:
      return Act::Break;  // Ctrl-Break
    case 0x4B:
      return Act::Left;
    case 0x4D:
      return Act::Right;
    case 0x73:
      return Act::WordLeft;
    case 0x74:
      return Act::WordRight;
    case 0x47:
      return Act::Home;
    case 0x4F:
      return Act::End;
    case 0x75:
      return Act::DeleteToEnd;
    case 0x53:
      return Act::Delete;
    case 0x52:
      return Act::ToggleInsert;
    // Up, Down, Page Up, Page Down, Ctrl-Home, Ctrl-Page Up, Ctrl-Page Down, Shift-Tab,
    // Ctrl-PrtSc, Ctrl-2; and FFh, the key a terminal sent that the PC has not.
    case 0x48:
    case 0x50:
    case 0x49:
    case 0x51:
    case 0x77:
    case 0x84:
    case 0x76:
    case 0x0F:
    case 0x72:
    case 0x03:
    case 0xFF:
      return Act::Beep;
    default:
      break;
  }
  // Alt-1 to Alt-=, F1 to F10 with Shift, Ctrl or Alt, F11 and F12 with them, and the
  // Alt-letter keys (the rows Q to P, A to L, Z to M).
  if (Within(s, 0x78, 0x83) || Within(s, 0x54, 0x71) || Within(s, 0x87, 0x8C) ||
      Within(s, 0x10, 0x19) || Within(s, 0x1E, 0x26) || Within(s, 0x2C, 0x32)) {
    return Act::Beep;
  }
  return Act::Ignore;  // F1 to F12 and every other key without a character code
}

// Keys without a character code act by their scan code, and so do the grey keys of the
// enhanced keyboard (character E0h with a scan code); every other key by its character.
Act ActOf(z27::PcKey key) {
  if (key.character == 0 || (key.character == 0xE0 && key.scan != 0)) return ActOfScan(key.scan);
  if (key.character < 0x20) return ActOfControl(key.character);
  return Act::Place;
}

bool Same(z27::TerminalPosition a, z27::TerminalPosition b) {
  return a.row == b.row && a.column == b.column;
}

// Elements `first` to `end` (exclusive) of `all`, which must hold them: the checks
// below read only such ranges, so that they need no sanitizer check of each read.
template <typename T>
std::span<const T> Range(std::span<const T> all, long first, long end) {
  Require(first >= 0 && first <= end && end <= static_cast<long>(all.size()),
          "a check reads beyond the screen or the model");
  return all.subspan(static_cast<size_t>(first), static_cast<size_t>(end - first));
}

// Whether the `count` cells from `shown` on show the codes from `expected` on, or all
// blanks (no `expected`). The checks go over every cell of the answer at each wait for
// a key and over the whole screen after each answer: this loop, which stays within the
// ranges that ShowCodes hands it, is left without the sanitizers' checks of each read.
[[clang::no_sanitize("address", "undefined")]] bool ShowsInCells(const z27::Cell* shown,
                                                                 const uint8_t* expected,
                                                                 size_t count) {
  unsigned differ = 0;
  for (size_t i = 0; i < count; ++i) {
    differ |= shown[i].code ^ (expected != nullptr ? expected[i] : static_cast<uint8_t>(' '));
  }
  return differ == 0;
}

bool ShowCodes(std::span<const z27::Cell> shown, std::span<const uint8_t> expected) {
  Require(shown.size() == expected.size(), "a check compares ranges of different sizes");
  return ShowsInCells(shown.data(), expected.data(), shown.size());
}

bool ShowBlanks(std::span<const z27::Cell> shown) {
  return ShowsInCells(shown.data(), nullptr, shown.size());
}

// The screen's cells, row after row.
std::span<const z27::Cell> CellsOf(const z27::Screen& screen) {
  return {&screen.At(1, 1), static_cast<size_t>(screen.Width() * screen.Height())};
}

bool IsWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// --- The keyboard --------------------------------------------------------------------

struct TypedKey {
  z27::PcKey key;
  bool waiting;  // typed while the key before it was handled
};

struct OutOfKeys {};

class Model;

class Keyboard : public z27::KeySource {
 public:
  z27::PcKey ReadKey() override;
  bool KeyWaiting() override { return next < keys.size() && keys[next].waiting; }
  void DiscardTypeAhead() override { Require(false, "the answer line discards no keys"); }

  std::vector<TypedKey> keys;
  size_t next = 0;
  Model* model = nullptr;
};

// Redirected standard input, a file or a pipe: its bytes stand for the keys in `keys`,
// in a file every one there to be read at once, in a pipe each arriving only when read.
// `keyOf` gives the key of each byte, or none (-1) for the line feed of a CR LF pair.
class InputFile : public z27::ByteSource {
 public:
  std::optional<uint8_t> ReadByte() override;
  bool TakeWaitingLineFeed() override {
    if (pipe || next == bytes.size() || bytes[next] != '\n') return false;
    Require(keyOf[next] < 0, "a line feed of its own is taken as the end of a CR's line");
    ++next;
    return true;
  }
  bool EchoedOnOutput() const override { return echoed; }

  std::string bytes;
  std::vector<long> keyOf;
  size_t next = 0;
  bool echoed = false;
  bool pipe = false;
  Model* model = nullptr;
};

// --- The model -----------------------------------------------------------------------

constexpr std::array<int, 4> kHeights = {25, 4, 5, 12};
constexpr size_t kMaxLength = 255;
constexpr size_t kGroupLimit = 16;

// The screen as the program should leave it, in rows that count on past the bottom of
// the scroll area: every row the output has reached is kept, and the screen shows the
// last B of them (B = H - 1), so that a row scrolled away is simply above the top.
// The answer being edited lies over the rows from its first cell, `start`, a count of
// cells from the first row's column 1.
class Model {
 public:
  void Reset(int width, int height, bool redirected, bool inputRedirected, bool echoed, int row,
             int column, std::string_view prompt, const std::vector<TypedKey>* keys) {
    width_ = width;
    height_ = height;
    bottom_ = height - 1;
    redirected_ = redirected;
    inputRedirected_ = inputRedirected;
    echoed_ = echoed;
    // What is typed appears on the screen unless both standard input and output are
    // redirected.
    drawing_ = !(redirected && inputRedirected);
    cells_ = Filled(width, height);
    lastRow_ = bottom_;
    row_ = row;
    column_ = column;
    keyLine_ = false;
    output_.clear();
    beeps_ = 0;
    prompt_ = prompt;
    keys_ = keys;
    editing_ = false;
    broken_ = false;
    inputEnded_ = false;
    item_.reset();
  }

  // What earlier output left on the screen, one byte per cell, none a blank.
  static uint8_t Pattern(int row, int column) {
    return static_cast<uint8_t>('a' + (row * 7 + column) % 26);
  }

  // The pattern in every cell of the scroll area of a screen of that size, row by row.
  static const std::vector<uint8_t>& Filled(int width, int height) {
    static std::array<std::vector<uint8_t>, 2 * kHeights.size()> filled;
    size_t index = (width == 40 ? 1 : 0) +
                   2 * static_cast<size_t>(std::find(kHeights.begin(), kHeights.end(), height) -
                                           kHeights.begin());
    std::vector<uint8_t>& cells = filled[index];
    if (cells.empty()) {
      for (int r = 1; r < height; ++r) {
        for (int c = 1; c <= width; ++c) cells.push_back(Pattern(r, c));
      }
    }
    return cells;
  }

  // A call of ReadAnswer.
  void ReadAnswer() {
    answerStart_ = static_cast<long>(row_ - 1) * width_;
    StartAnswer();
  }

  // The prompt, then a new answer line at the console position.
  void StartAnswer() {
    Print(prompt_);
    start_ = static_cast<long>(row_ - 1) * width_ + column_ - 1;
    // A pending wrap is left at once by writing the cell after it.
    extent_ = drawing_ && column_ == width_ + 1 ? 1 : 0;
    Reach(extent_);
    text_.clear();
    group_.clear();
    cursor_ = 0;
    insert_ = false;
    editing_ = true;
  }

  // The key `k` of the keyboard, as the program reads it.
  void Key(size_t k) {
    Require(editing_, "a key is read while no answer is edited");
    z27::PcKey key = (*keys_)[k].key;
    Act act = ActOf(key);
    if (act == Act::Place) {
      group_.push_back(static_cast<char>(key.character));
      EndGroupIfDone(k);
      return;
    }
    PlaceGroup();  // an editing key places the pending group before it acts
    size_t length = text_.size();
    switch (act) {
      case Act::Enter:
        Shown(cursor_);
        EndAnswer();
        return;
      case Act::Break:
        cursor_ = length;  // the cursor goes to the end of the text
        Shown(cursor_);
        broken_ = true;
        return;
      case Act::Left:
        if (cursor_ > 0) --cursor_;
        break;
      case Act::Right:
        if (cursor_ < length) {
          ++cursor_;
        } else {
          group_ = " ";  // a typed blank
        }
        break;
      case Act::WordLeft:
        while (cursor_ > 0 && !IsWordCharacter(text_[cursor_ - 1])) --cursor_;
        while (cursor_ > 0 && IsWordCharacter(text_[cursor_ - 1])) --cursor_;
        break;
      case Act::WordRight:
        while (cursor_ < length && IsWordCharacter(text_[cursor_])) ++cursor_;
        while (cursor_ < length && !IsWordCharacter(text_[cursor_])) ++cursor_;
        break;
      case Act::Home:
        cursor_ = 0;
        break;
      case Act::End:
        cursor_ = length;
        break;
      case Act::DeleteToEnd:
        text_.resize(cursor_);
        break;
      case Act::Erase:
        text_.clear();
        cursor_ = 0;
        break;
      case Act::Backspace:
        if (cursor_ > 0) {
          --cursor_;
          text_.erase(cursor_, 1);
        } else if (length > 0) {
          text_.erase(0, 1);
        }
        break;
      case Act::Delete:
        if (cursor_ < length) text_.erase(cursor_, 1);
        break;
      case Act::Tab:
        Place(std::string(8 - cursor_ % 8, ' '));
        break;
      case Act::ToggleKeyLine:
        keyLine_ = !keyLine_;
        break;
      case Act::Beep:
        ++beeps_;
        break;
      default:
        break;  // Nothing, Ignore, ToggleInsert
    }
    switch (act) {
      case Act::Backspace:
      case Act::Delete:
      case Act::Tab:
      case Act::ToggleKeyLine:
      case Act::Beep:
      case Act::Ignore:
        break;
      case Act::ToggleInsert:
        insert_ = !insert_;
        break;
      default:
        insert_ = false;
    }
    if (!group_.empty()) {
      EndGroupIfDone(k);
    } else {
      Shown(cursor_);
    }
  }

  // Redirected input has ended: the cursor goes to the end of the text, and the run
  // stops with run-time error 62.
  void EndOfInput() {
    Require(editing_ && inputRedirected_, "the end of input while no answer is read from it");
    Require(group_.empty(), "the end of input with typed characters not yet placed");
    cursor_ = text_.size();
    Shown(cursor_);
    inputEnded_ = true;
  }

  // --- What the program must show ---

  // The program waits for a key: everything typed is placed and shown, the cursor is
  // on its cell in the shape of the mode, every bell has rung.
  void CheckWaiting(const z27::TextConsole& console, int bells) const {
    Require(editing_, "the program waits for a key while no answer is edited");
    Require(group_.empty(), "the program waits with typed characters not yet placed");
    Require(bells == beeps_, "the bells rung are not the beeps of the keys");
    const z27::Screen& screen = console.screen();
    // From the keyboard the cursor is shown while the program waits; redirected input
    // is read without a wait.
    if (inputRedirected_) {
      Require(!screen.cursorVisible, "the cursor is shown while redirected input is read");
    } else {
      Require(screen.cursorVisible, "the cursor is hidden while the program waits");
      Require(
          screen.cursorShape == (insert_ ? z27::CursorShape::Block : z27::CursorShape::Underline),
          "the cursor's shape is not that of the insert mode");
    }
    z27::TerminalPosition at = CursorCell(cursor_);
    Require(Same(console.Position(), at), "the console position is not the cursor's cell");
    Require(Same(screen.cursor, z27::TerminalPosition{at.row, std::min(at.column, width_)}),
            "the display's cursor is not on the cursor's cell");
    // The answer's cells, those of them still on the screen; the rest of the screen
    // is checked when the answer has ended.
    long top = static_cast<long>(Scrolls()) * width_;  // the first cell on the screen
    long first = std::max(start_, top);
    Require(ShowsAnswer(screen, first, std::max(first, start_ + Extent())),
            "a cell of the answer does not show what the model says");
  }

  // After an answer: the rows from the answer's first to the console's, the function-key
  // line, the console position and the output. After a break or the last key
  // (`whole`): every row.
  void CheckAll(const z27::TextConsole& console, const std::string& output, int bells,
                bool whole) const {
    Require(bells == beeps_, "the bells rung are not the beeps of the keys");
    const z27::Screen& screen = console.screen();
    CheckRows(screen, whole ? 1 : static_cast<int>(answerStart_ / width_) + 1, lastRow_);
    // The function-key line: each key's number at the start of its 8 columns.
    std::array<uint8_t, 80> keyLine;
    keyLine.fill(' ');
    for (int key = 1; keyLine_ && key <= width_ / 8; ++key) {
      std::string number = std::to_string(key);
      std::copy(number.begin(), number.end(), keyLine.begin() + (key - 1) * 8);
    }
    long keyRow = static_cast<long>(height_ - 1) * width_;
    Require(ShowCodes(Range(CellsOf(screen), keyRow, keyRow + width_),
                      std::span<const uint8_t>(keyLine).first(static_cast<size_t>(width_))),
            "the function-key line is wrong");
    z27::TerminalPosition at =
        editing_ ? CursorCell(cursor_) : z27::TerminalPosition{row_ - Scrolls(), column_};
    Require(Same(console.Position(), at), "the console position is wrong");
    Require(output == output_, "the redirected output is wrong");
  }

  bool Editing() const { return editing_; }
  bool Broken() const { return broken_; }
  bool InputEnded() const { return inputEnded_; }
  const std::optional<std::string>& Item() const { return item_; }
  void TakeItem() { item_.reset(); }

 private:
  // The pending group ends when it holds 16 characters or when no key is waiting;
  // otherwise the next key joins it, or places it when it is an editing key.
  void EndGroupIfDone(size_t k) {
    const std::vector<TypedKey>& keys = *keys_;
    if (group_.size() < kGroupLimit && k + 1 < keys.size() && keys[k + 1].waiting) return;
    PlaceGroup();
    Shown(cursor_);
  }

  void PlaceGroup() {
    if (group_.empty()) return;
    Place(group_);
    group_.clear();
  }

  // A placement that would make the text longer than 255 bytes is refused as a whole.
  void Place(const std::string& characters) {
    size_t n = characters.size();
    size_t length = insert_ ? text_.size() + n : std::max(text_.size(), cursor_ + n);
    if (length > kMaxLength) {
      ++beeps_;
      return;
    }
    if (insert_) {
      text_.insert(cursor_, characters);
    } else {
      text_.replace(cursor_, std::min(n, text_.size() - cursor_), characters);
    }
    cursor_ += n;
  }

  // The screen is brought up to date with the cursor at index `cursor`: the text's
  // cells, blanks over cells that the text covered before, and the cell of a cursor
  // that would stand in the pending wrap (a blank after the text) are written.
  void Shown(size_t cursor) {
    if (!drawing_) return;
    size_t length = text_.size();
    bool wrapCell =
        cursor == length && length > 0 && (start_ + static_cast<long>(length)) % width_ == 0;
    extent_ = std::max(extent_, length + (wrapCell ? 1 : 0));
    Reach(extent_);
  }

  // Output has reached the first `cells` cells of the answer.
  void Reach(size_t cells) {
    if (cells > 0) Touch(static_cast<int>((start_ + static_cast<long>(cells) - 1) / width_) + 1);
  }

  // Enter: the answer stays as shown, the line ends from the cursor's row, and then the
  // item, or "Redo from start" and the prompt again.
  void EndAnswer() {
    for (size_t i = 0; i < extent_; ++i) {
      long p = start_ + static_cast<long>(i);
      Cell(static_cast<int>(p / width_) + 1, static_cast<int>(p % width_) + 1) =
          i < text_.size() ? static_cast<uint8_t>(text_[i]) : ' ';
    }
    z27::TerminalPosition at = CursorCell(cursor_);
    row_ = at.row + Scrolls();
    column_ = at.column;
    editing_ = false;
    // The line ends from the cursor's row. Redirected output also gets the answer and
    // the line end, unless a teletype has shown them there already; the screen gets a
    // line end of its own when it showed what was typed on the keyboard.
    if (!redirected_) {
      NewLineOnScreen();
    } else if (!echoed_) {
      output_ += text_;
      output_ += '\n';
      if (!inputRedirected_) NewLineOnScreen();
    }
    std::optional<std::string> item = z27::TakeAnswerItem(text_);
    if (item) {
      item_ = std::move(item);
      return;
    }
    NewLine();
    Print("Redo from start");
    NewLine();
    StartAnswer();
  }

  // --- The console's output, as the program's print statements make it ---

  void Print(std::string_view text) {
    if (redirected_) {
      output_ += text;
      return;
    }
    // A text that does not fit into the rest of the row starts a new one.
    if (!text.empty() && static_cast<int>(text.size()) > width_ - column_ + 1 && column_ != 1) {
      NewLineOnScreen();
    }
    for (char c : text) {
      if (column_ == width_ + 1) NewLineOnScreen();
      Touch(row_);
      Cell(row_, column_++) = static_cast<uint8_t>(c);
    }
  }

  void NewLine() {
    if (redirected_) {
      output_ += '\n';
    } else {
      NewLineOnScreen();
    }
  }

  void NewLineOnScreen() {
    ++row_;
    column_ = 1;
    Touch(row_);
  }

  // Output has reached row `row`: the screen shows it, scrolling the rows above.
  void Touch(int row) {
    if (row <= lastRow_) return;
    lastRow_ = row;
    cells_.resize(static_cast<size_t>(row * width_), ' ');
  }

  int Scrolls() const { return lastRow_ - bottom_; }

  uint8_t& Cell(int row, int column) {
    return cells_[static_cast<size_t>((row - 1) * width_ + column - 1)];
  }

  // The screen position of the cell of text index `index`. A cell that has scrolled
  // away above the top leaves the cursor waiting in row 1, column 1.
  z27::TerminalPosition CursorCell(size_t index) const {
    if (!drawing_) return z27::TerminalPosition{row_ - Scrolls(), column_};  // not moved
    long p = start_ + static_cast<long>(index);
    int row = static_cast<int>(p / width_) + 1 - Scrolls();
    if (row < 1) return z27::TerminalPosition{1, 1};
    return z27::TerminalPosition{row, static_cast<int>(p % width_) + 1};
  }

  // Rows `first` to `last` of the kept rows, those of them on the screen.
  void CheckRows(const z27::Screen& screen, int first, int last) const {
    int scrolls = Scrolls();
    first = std::max(first, scrolls + 1);
    last = std::min(last, lastRow_);
    if (first > last) return;
    // The kept rows' cells, those of the answer excepted, and then the answer's.
    long from = static_cast<long>(first - 1) * width_;
    long to = static_cast<long>(last) * width_;
    long answerFirst = editing_ ? std::clamp(start_, from, to) : to;
    long answerEnd = editing_ ? std::clamp(start_ + Extent(), from, to) : to;
    std::span<const uint8_t> kept(cells_);
    Require(ShowCodes(Shown(screen, from, answerFirst), Range(kept, from, answerFirst)) &&
                ShowCodes(Shown(screen, answerEnd, to), Range(kept, answerEnd, to)),
            "a cell does not show what the model says");
    Require(ShowsAnswer(screen, answerFirst, answerEnd),
            "a cell of the answer does not show what the model says");
  }

  // The screen's cells that show kept cells `first` to `end` (exclusive).
  std::span<const z27::Cell> Shown(const z27::Screen& screen, long first, long end) const {
    long top = static_cast<long>(Scrolls()) * width_;
    return Range(CellsOf(screen), first - top, end - top);
  }

  long Extent() const { return static_cast<long>(extent_); }

  // Whether kept cells `first` to `end` (exclusive), cells of the answer on the
  // screen, show the model's text and blanks after it.
  bool ShowsAnswer(const z27::Screen& screen, long first, long end) const {
    if (first == end) return true;
    long textEnd = std::clamp(start_ + static_cast<long>(text_.size()), first, end);
    std::span<const uint8_t> text(reinterpret_cast<const uint8_t*>(text_.data()), text_.size());
    return (textEnd == first || ShowCodes(Shown(screen, first, textEnd),
                                          Range(text, first - start_, textEnd - start_))) &&
           ShowBlanks(Shown(screen, textEnd, end));
  }

  int width_ = 80, height_ = 25, bottom_ = 24;
  bool redirected_ = false;       // standard output
  bool inputRedirected_ = false;  // standard input
  bool echoed_ = false;           // standard input is a teletype that echoes on the output
  bool drawing_ = true;           // the answer is drawn on the screen
  std::vector<uint8_t> cells_;
  int lastRow_ = 0;           // the last row that output reached; the screen's row B
  int row_ = 1, column_ = 1;  // the console position outside an answer
  bool keyLine_ = false;
  std::string output_;
  int beeps_ = 0;
  std::string prompt_;
  const std::vector<TypedKey>* keys_ = nullptr;

  bool editing_ = false;
  bool broken_ = false;
  bool inputEnded_ = false;
  long start_ = 0;        // the cell of the answer's first character
  long answerStart_ = 0;  // the first cell of the row where this ReadAnswer began
  size_t extent_ = 0;     // the answer's cells that output has reached
  std::string text_;
  std::string group_;
  size_t cursor_ = 0;
  bool insert_ = false;
  std::optional<std::string> item_;  // the item of the answer just ended
};

z27::PcKey Keyboard::ReadKey() {
  if (next == keys.size()) throw OutOfKeys{};
  model->Key(next);
  return keys[next++].key;
}

std::optional<uint8_t> InputFile::ReadByte() {
  if (next == bytes.size()) {
    model->EndOfInput();
    return std::nullopt;
  }
  if (keyOf[next] >= 0) model->Key(static_cast<size_t>(keyOf[next]));
  return static_cast<uint8_t>(bytes[next++]);
}

// --- The display: every wait for a key is checked ------------------------------------

Model model;
Keyboard keyboard;
InputFile inputFile;
z27::StringSink output;

class CheckingDisplay : public z27::Display {
 public:
  void Present(z27::Screen& screen) override {
    model.CheckWaiting(*console, bells);
    screen.MarkShown();
  }
  void Bell() override { ++bells; }
  void AssumeShown(z27::Screen&) override {}

  const z27::TextConsole* console = nullptr;
  int bells = 0;
};

CheckingDisplay display;

z27::TextConsole FilledConsole(size_t index) {
  int width = (index & 1) != 0 ? 40 : 80;
  int height = kHeights[(index >> 1) & 3];
  bool redirected = (index & 8) != 0;
  z27::TextConsole console(
      z27::ConsoleSetup{width, height, &display, redirected ? &output : nullptr});
  console.ClearScreen();
  for (int r = 1; r < height; ++r) {
    for (int c = 1; c <= width; ++c) {
      z27::ConsoleProbe::PutCharOnScreen(console, Model::Pattern(r, c));
    }
  }
  return console;
}

// The console for this input, reset to the state of a newly filled one.
z27::TextConsole& ConsoleFor(size_t index) {
  static const std::array<z27::TextConsole, 16> filled = [] {
    return [&]<size_t... i>(std::index_sequence<i...>) {
      return std::array<z27::TextConsole, 16>{FilledConsole(i)...};
    }
    (std::make_index_sequence<16>());
  }();
  static std::array<z27::TextConsole, 16> working = filled;
  working[index] = filled[index];
  return working[index];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  z27::TextConsole& console = ConsoleFor(data[0] & 15);
  int width = console.Width();
  int height = console.Height();
  int row = 1 + data[1] % (height - 1);
  int column = 1 + data[2] % (width + 1);
  std::string prompt(data[3] % 12, '>');
  z27::ConsoleProbe::SetPosition(console, row, column);

  bool inputRedirected = (data[0] & 16) != 0;
  std::vector<TypedKey>& keys = keyboard.keys;
  keys.clear();
  keyboard.next = 0;
  keyboard.model = &model;
  if (inputRedirected) {
    // Each byte a key without a scan code, all of them there at once; a line ends at
    // CR or at LF, the LF of a CR LF pair is part of that line end, and a NUL is
    // placed as FEh.
    inputFile.bytes.assign(reinterpret_cast<const char*>(data + 4), size - 4);
    inputFile.keyOf.clear();
    inputFile.next = 0;
    inputFile.echoed = (data[0] & 32) != 0;
    inputFile.pipe = (data[0] & 64) != 0;
    inputFile.model = &model;
    bool afterCarriageReturn = false;
    for (char byte : inputFile.bytes) {
      auto c = static_cast<uint8_t>(byte);
      if (c == '\n' && afterCarriageReturn) {
        inputFile.keyOf.push_back(-1);
      } else {
        inputFile.keyOf.push_back(static_cast<long>(keys.size()));
        uint8_t character = c == '\n' ? '\r' : c == 0 ? 0xFE : c;
        keys.push_back(TypedKey{z27::PcKey{character, 0}, true});
      }
      afterCarriageReturn = c == '\r';
    }
  } else {
    for (size_t i = 4; i + 1 < size; i += 2) {
      uint8_t character = data[i];
      uint8_t second = data[i + 1];
      if (character == 0 || character == 0xE0) {
        keys.push_back(TypedKey{z27::PcKey{character, second}, true});
      } else {
        keys.push_back(
            TypedKey{z27::PcKey{character, static_cast<uint8_t>(second >> 1)}, (second & 1) == 0});
      }
    }
    if (!keys.empty()) keys[0].waiting = false;
  }
  model.Reset(width, height, console.OutputRedirected(), inputRedirected,
              inputRedirected && inputFile.echoed, row, column, prompt, &keys);
  output.text.clear();
  display.console = &console;
  display.bells = 0;

  z27::AnswerInput answers(console, inputRedirected ? nullptr : &keyboard,
                           inputRedirected ? &inputFile : nullptr);
  try {
    for (;;) {
      model.ReadAnswer();
      std::string item = answers.ReadAnswer(prompt);
      Require(model.Item().has_value() && item == *model.Item(),
              "the answer is not the item of the model's text");
      model.TakeItem();
      Require(!console.screen().cursorVisible, "the cursor is shown after the answer");
      model.CheckAll(console, output.text, display.bells, false);
    }
  } catch (const OutOfKeys&) {
    model.CheckAll(console, output.text, display.bells, true);
  } catch (const z27::RunTimeFailure& failure) {
    Require(failure.number == 62 && model.InputEnded(),
            "a run-time error other than the end of redirected input");
    model.CheckAll(console, output.text, display.bells, true);
  } catch (const z27::BreakRequested&) {
    Require(model.Broken(), "the answer ended by a break without a break key");
    Require(!console.screen().cursorVisible, "the cursor is shown after a break");
    model.CheckAll(console, output.text, display.bells, true);
  }
  return 0;
}
