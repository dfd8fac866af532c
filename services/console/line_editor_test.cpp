/*
 * Drives the answer line's edit state and its drawing key by key and compares the outcome with
 * worked-out texts and screen cells. The table cases go the whole way: ActionOf turns a key into
 * an action, the editor changes its text and cursor index, and Show then draws both on a console
 * whose row 1 is read back. Tests of the group and length rules use a LineEditor without any view.
 * The drawing tests skip the key table and pass actions straight to the editor, so that the answer
 * can start at a chosen screen position. Start has to come after the console is positioned and
 * before the first Show, because it fixes where the answer begins.
 */
#include "services/console/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc_keys.h"
#include "tests/support/console_probe.h"
#include "tests/support/screen_dump.h"

namespace z27 {
namespace {

using namespace key;
constexpr PcKey kCtrlT{character::kCtrlT, scan::Letter('T')};
// Without a character code the scan code decides the action. A Ctrl-letter key such as the one
// above is decided by its character code instead.
constexpr PcKey kAltA{character::kNone, scan::Letter('A')};
constexpr PcKey kShiftF1{character::kNone, scan::kShiftF1};
constexpr PcKey kCtrlF12{character::kNone, FunctionKeyScan(12, KeyModifier::Ctrl)};
// The grey keys carry E0h as their character, so this one has to act by its scan code although its
// character code is not zero.
constexpr PcKey kGreyLeft{character::kGreyKey, scan::kLeft};
// Keeps the low five bits of the letter: 'B' (42h) becomes 02h and ']' (5Dh) becomes 1Dh. The scan
// code is 0, so a case built with this shows that the character code alone selects the action.
PcKey Ctrl(char letter) { return PcKey{static_cast<uint8_t>(letter & 0x1F), 0}; }

// A key, or a text whose characters are typed one key each.
struct Stroke {
  // The constructors are implicit on purpose: a case can then mix texts and keys in one list, as
  // in {"abc", kLeft, "x"}.
  Stroke(PcKey key) : keys{key} {}
  Stroke(const char* text) {
    // The cast to uint8_t keeps codes from 80h up in the range 80h to FFh where char is signed.
    // The text ends at its first NUL byte.
    for (const char* c = text; *c != 0; ++c) keys.push_back(PcKey{static_cast<uint8_t>(*c), 0});
  }
  // Needed for computed texts such as 255 times 'a'. It goes through c_str(), so here too a NUL
  // byte ends the text.
  Stroke(std::string text) : Stroke(text.c_str()) {}
  std::vector<PcKey> keys;
};

// The editor and its view on a cleared 80 x 25 console, the answer starting after the
// prompt "> " on row 1. Every key is handled alone, as when typed slowly.
class Typist {
 public:
  // ClearScreen moves the cursor to the top, the prompt takes columns 1 and 2, and Start then
  // records column 3 as the cell of index 0.
  Typist() : view(console, true) {
    console.ClearScreen();
    console.PrintText("> ");
    view.Start();
  }
  void Press(const std::vector<Stroke>& strokes) {
    for (const Stroke& stroke : strokes) {
      for (PcKey key : stroke.keys) Handle(key);
    }
  }
  // Places each character at once, so the group holds at most one and every character that does
  // not fit beeps for itself.
  void Handle(PcKey key) {
    EditAction action = ActionOf(key);
    if (action == EditAction::Place) {
      editor.AddToGroup(key.character);
      beeps += editor.PlaceGroup() ? 0 : 1;
    } else {
      beeps += editor.Apply(action);
      // Right at the end of the text leaves its blank in the pending group instead of the text.
      // Placing it here makes the blank part of this key, and a refusal counts as this key's beep.
      if (!editor.Group().empty()) beeps += editor.PlaceGroup() ? 0 : 1;
    }
    view.Show(editor.Text(), editor.Cursor());
  }
  std::string Row(int row) const { return TrimmedScreenRow(console.screen(), row); }

  // Declared before the view, which keeps a reference to it: members are built in this order and
  // destroyed in reverse, so the console outlives the view.
  TextConsole console{ConsoleSetup{}};
  LineEditor editor;
  LineView view;
  int beeps = 0;
};

struct Case {
  const char* name;
  std::vector<Stroke> keys;
  // Compared in full, blanks included. That matters after Tab or Right, whose trailing blanks
  // cannot be seen in the trimmed row.
  std::string text;
  size_t cursor;
  bool insert;
  std::string row;  // row 1 of the screen without its trailing blanks
  // Cases that leave this out expect silence, so an unwanted beep fails them too.
  int beeps = 0;
};

// Some results worked out. Tab goes to the next multiple of 8: from 3 it adds five blanks, from 8
// it adds eight, so a following "x" ends at index 17. Ctrl-Left from the end of "ab, cd;. " (index
// 9) passes the blank, the point and the semicolon, then "cd", and stops at 4. Typing "xyz" at
// index 1 of "ab" replaces the b and appends the rest, giving "axyz".
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"typing", {"abc"}, "abc", 3, false, "> abc"},
      {"Enter changes nothing", {"12", kLeft, kEnter}, "12", 1, false, "> 12"},
      {"Left", {"abc", kLeft, kLeft}, "abc", 1, false, "> abc"},
      {"Left at the start does nothing, no beep", {kLeft}, "", 0, false, ">"},
      {"Right", {"abc", kHome, kRight}, "abc", 1, false, "> abc"},
      {"Right at the end types a blank", {"ab", kRight, "c"}, "ab c", 4, false, "> ab c"},
      {"Ctrl-Left", {"abc def", kCtrlLeft}, "abc def", 4, false, "> abc def"},
      {"Ctrl-Left twice", {"abc def", kCtrlLeft, kCtrlLeft}, "abc def", 0, false, "> abc def"},
      {"Ctrl-Left past separators", {"ab, cd;. ", kCtrlLeft}, "ab, cd;. ", 4, false, "> ab, cd;."},
      {"Ctrl-Left inside a word",
       {"abcdef", kLeft, kLeft, kCtrlLeft},
       "abcdef",
       0,
       false,
       "> abcdef"},
      {"Ctrl-Right", {"abc def", kHome, kCtrlRight}, "abc def", 4, false, "> abc def"},
      {"Ctrl-Right to the end",
       {"abc def", kHome, kCtrlRight, kCtrlRight},
       "abc def",
       7,
       false,
       "> abc def"},
      {"Home", {"abc", kHome}, "abc", 0, false, "> abc"},
      {"End", {"abc", kHome, kEnd}, "abc", 3, false, "> abc"},
      {"Ctrl-End", {"abcdef", kHome, kRight, kRight, kCtrlEnd}, "ab", 2, false, "> ab"},
      {"Esc", {"abc", kLeft, kEsc}, "", 0, false, ">"},
      {"Esc, then typing", {"abc", kEsc, "x"}, "x", 1, false, "> x"},
      {"Ctrl-Enter does nothing", {"ab", kIns, kCtrlEnter}, "ab", 2, false, "> ab"},
      {"Backspace", {"abc", kBackspace}, "ab", 2, false, "> ab"},
      {"Backspace in the middle", {"abc", kLeft, kBackspace}, "ac", 1, false, "> ac"},
      {"Backspace at the start deletes under the cursor",
       {"abc", kHome, kBackspace},
       "bc",
       0,
       false,
       "> bc"},
      {"Backspace on nothing", {kBackspace}, "", 0, false, ">"},
      {"Del", {"abc", kHome, kDel}, "bc", 0, false, "> bc"},
      {"Del at the end does nothing", {"abc", kDel}, "abc", 3, false, "> abc"},
      {"Tab from 3", {"abc", kTab}, "abc     ", 8, false, "> abc"},
      {"Tab from 0", {kTab, "x"}, "        x", 9, false, "> " + std::string(8, ' ') + "x"},
      {"Tab from 8",
       {"abcdefgh", kTab, "x"},
       "abcdefgh        x",
       17,
       false,
       "> abcdefgh        x"},
      {"Tab in insert mode",
       {"ab", kHome, kIns, kTab},
       "        ab",
       8,
       true,
       "> " + std::string(8, ' ') + "ab"},
      {"Ins", {"abc", kHome, kIns, "x"}, "xabc", 1, true, "> xabc"},
      {"Ins twice", {kIns, kIns}, "", 0, false, ">"},
      {"overwrite in the middle", {"abcd", kHome, kRight, "xy"}, "axyd", 3, false, "> axyd"},
      {"overwrite at the end appends", {"ab", kLeft, "xyz"}, "axyz", 4, false, "> axyz"},
      {"Home switches insert mode off", {"123", kIns, kHome, "x"}, "x23", 1, false, "> x23"},
      {"Left switches insert mode off", {kIns, kLeft}, "", 0, false, ">"},
      {"Right switches insert mode off", {"a", kIns, kRight}, "a ", 2, false, "> a"},
      {"Esc switches insert mode off", {kIns, kEsc}, "", 0, false, ">"},
      {"Ctrl-End switches insert mode off", {kIns, kCtrlEnd}, "", 0, false, ">"},
      {"Enter switches insert mode off", {kIns, kEnter}, "", 0, false, ">"},
      {"Backspace keeps insert mode", {"ab", kIns, kBackspace}, "a", 1, true, "> a"},
      {"Del keeps insert mode", {"ab", kIns, kDel}, "ab", 2, true, "> ab"},
      {"Ctrl-T keeps insert mode and the text", {"ab", kIns, kCtrlT}, "ab", 2, true, "> ab"},
      {"insert mode moves the rest right",
       {"abc", kHome, kRight, kIns, "xy"},
       "axybc",
       3,
       true,
       "> axybc"},
      // The control characters that stand for the keys.
      {"Ctrl-]", {"abc", Ctrl(']')}, "abc", 2, false, "> abc"},
      {"Ctrl-\\", {"abc", kHome, Ctrl('\\')}, "abc", 1, false, "> abc"},
      {"Ctrl-B", {"abc def", Ctrl('B')}, "abc def", 4, false, "> abc def"},
      {"Ctrl-F", {"abc def", kHome, Ctrl('F')}, "abc def", 4, false, "> abc def"},
      {"Ctrl-K", {"abc", Ctrl('K')}, "abc", 0, false, "> abc"},
      {"Ctrl-N", {"abc", kHome, Ctrl('N')}, "abc", 3, false, "> abc"},
      {"Ctrl-E", {"abc", kHome, Ctrl('E')}, "", 0, false, ">"},
      {"Ctrl-U", {"abc", Ctrl('U')}, "", 0, false, ">"},
      {"Ctrl-H", {"abc", Ctrl('H')}, "ab", 2, false, "> ab"},
      {"Ctrl-I", {"a", Ctrl('I')}, "a       ", 8, false, "> a"},
      {"Ctrl-R", {"abc", kHome, Ctrl('R'), "x"}, "xabc", 1, true, "> xabc"},
      {"grey Left", {"abc", kGreyLeft}, "abc", 2, false, "> abc"},
      // Keys that beep, and keys that do nothing at all.
      {"Up, Down, Page Up, Page Down beep",
       {"a", kUp, kDown, kPageUp, kPageDown},
       "a",
       1,
       false,
       "> a",
       4},
      {"Alt-A, Shift-F1, Ctrl-F12, Shift-Tab beep",
       {kAltA, kShiftF1, kCtrlF12, kShiftTab},
       "",
       0,
       false,
       ">",
       4},
      {"Ctrl-G, Ctrl-L, Ctrl-^, Ctrl-_ beep",
       {Ctrl('G'), Ctrl('L'), PcKey{0x1E, 0}, PcKey{0x1F, 0}},
       "",
       0,
       false,
       ">",
       4},
      {"a key the PC does not have beeps", {kKeyWithoutAction}, "", 0, false, ">", 1},
      {"F1, F11 and Ctrl-Up do nothing", {"a", kF1, kF11, kCtrlUp}, "a", 1, false, "> a"},
      // Characters that are placed.
      {"placed control characters",
       {Ctrl('A'), Ctrl('D'), Ctrl('O'), Ctrl('P'), Ctrl('Q'), Ctrl('S'), Ctrl('V'), Ctrl('Z')},
       "\x01\x04\x0f\x10\x11\x13\x16\x1a",
       8,
       false,
       "> \x01\x04\x0f\x10\x11\x13\x16\x1a"},
      {"7Fh and the codes from 80h",
       {PcKey{0x7F, 0}, PcKey{0x80, 0}, PcKey{0xFF, 0}},
       "\x7f\x80\xff",
       3,
       false,
       "> \x7f\x80\xff"},
  };
  return cases;
}

TEST(LineEditorTest, TheKeyTable) {
  for (const Case& c : Cases()) {
    // A new typist for each case, so that text, insert mode, beeps and screen start afresh.
    Typist typist;
    typist.Press(c.keys);
    EXPECT_EQ(typist.editor.Text(), c.text) << c.name;
    EXPECT_EQ(typist.editor.Cursor(), c.cursor) << c.name;
    EXPECT_EQ(typist.editor.InsertMode(), c.insert) << c.name;
    EXPECT_EQ(typist.Row(1), c.row) << c.name;
    EXPECT_EQ(typist.beeps, c.beeps) << c.name;
    // The screen cursor stands on the cell of the cursor index.
    EXPECT_EQ(typist.console.Position().row, 1) << c.name;
    // Index 0 is in column 3, after the prompt: index 4 must be column 7. The sum holds because no
    // case types enough to reach the end of row 1; a longer case would need the row worked out as
    // well.
    EXPECT_EQ(typist.console.Position().column, 3 + static_cast<int>(c.cursor)) << c.name;
  }
}

TEST(LineEditorTest, EveryKeyHasADefinedAction) {
  // Keys with a character code act by it, keys without by their scan code.
  for (int character = 0; character < 256; ++character) {
    for (int scan : {0x00, 0x1C, 0x4B, 0xFF}) {
      PcKey key{static_cast<uint8_t>(character), static_cast<uint8_t>(scan)};
      EditAction action = ActionOf(key);
      // From 20h up a character is placed whatever scan code comes with it. E0h is left out
      // because it also marks the grey keys, where the scan code decides.
      if (character >= 0x20 && character != 0xE0) {
        EXPECT_EQ(action, EditAction::Place);
      }
    }
  }
  EXPECT_EQ(ActionOf(kCtrlBreak), EditAction::Break);
  EXPECT_EQ(ActionOf(kCtrlC), EditAction::Break);
  // With scan code 0 there is no grey key behind E0h, so it is an ordinary character.
  EXPECT_EQ(ActionOf(PcKey{character::kGreyKey, 0}), EditAction::Place);
}

TEST(LineEditorTest, TheTextHoldsAtMost255Bytes) {
  Typist typist;
  typist.Press({std::string(255, 'a')});
  EXPECT_EQ(typist.beeps, 0);
  typist.Press({"bc"});
  // The b and the c are refused one by one, hence two beeps. The count runs on through the test.
  EXPECT_EQ(typist.beeps, 2);
  EXPECT_EQ(typist.editor.Text(), std::string(255, 'a'));
  // Overwriting within the text is still possible; Right at the end beeps.
  typist.Press({kHome, "x", kEnd, kRight});
  EXPECT_EQ(typist.editor.Text(), "x" + std::string(254, 'a'));
  EXPECT_EQ(typist.beeps, 3);
}

TEST(LineEditorTest, AGroupOrATabThatDoesNotFitIsRefusedAsAWhole) {
  LineEditor editor;
  // Each character is placed alone, because a group may hold no more than 16.
  for (int i = 0; i < 250; ++i) editor.AddToGroup('a'), editor.PlaceGroup();
  for (char c : std::string("123456")) editor.AddToGroup(static_cast<uint8_t>(c));
  // 250 and 6 make 256, one too many, and not even the five that would fit are placed.
  EXPECT_FALSE(editor.PlaceGroup());
  EXPECT_EQ(editor.Text().size(), 250u);
  // A refused group is dropped. If it stayed, the five characters added below would join it and be
  // refused as well.
  EXPECT_TRUE(editor.Group().empty());
  // From index 250 the next tab stop is 256.
  EXPECT_EQ(editor.Apply(EditAction::Tab), 1);  // 6 blanks: 256 bytes
  EXPECT_EQ(editor.Text().size(), 250u);
  // Five more make exactly 255, which is still allowed.
  for (char c : std::string("12345")) editor.AddToGroup(static_cast<uint8_t>(c));
  EXPECT_TRUE(editor.PlaceGroup());
  EXPECT_EQ(editor.Text().size(), 255u);
}

TEST(LineEditorTest, AnEditingKeyPlacesThePendingGroupFirst) {
  LineEditor editor;
  for (char c : std::string("abc")) editor.AddToGroup(static_cast<uint8_t>(c));
  EXPECT_EQ(editor.Apply(EditAction::Left), 0);
  EXPECT_EQ(editor.Text(), "abc");
  // Placing "abc" takes the cursor to 3 and Left then to 2. Were Left done first, it would find an
  // empty text and the cursor would end at 3.
  EXPECT_EQ(editor.Cursor(), 2u);
}

TEST(LineEditorTest, TheBlankOfRightTravelsInThePendingGroup) {
  LineEditor editor;
  editor.Apply(EditAction::Right);
  EXPECT_EQ(editor.Text(), "");
  // The blank waits in the group, so a character typed right after it is placed, or refused,
  // together with it.
  EXPECT_EQ(editor.Group(), " ");
  editor.AddToGroup('x');
  EXPECT_TRUE(editor.PlaceGroup());
  EXPECT_EQ(editor.Text(), " x");
}

// --- Drawing ------------------------------------------------------------------------

class LineViewTest : public ::testing::Test {
 protected:
  TextConsole console{ConsoleSetup{}};
  LineEditor editor;
  LineView view{console, true};

  // The order matters: ClearScreen moves the cursor itself, so the position is set after it, and
  // Start takes that position as the cell of index 0.
  void StartAt(int row, int column) {
    console.ClearScreen();
    ConsoleProbe::SetPosition(console, row, column);
    view.Start();
  }
  void Type(std::string_view text) {
    for (char c : text) {
      editor.AddToGroup(static_cast<uint8_t>(c));
      editor.PlaceGroup();
      view.Show(editor.Text(), editor.Cursor());
    }
  }
  // Unlike Typist, this does not place a group after the action: a blank from Right at the end
  // would stay pending until the next action or placement. Beeps are not counted.
  void Do(EditAction action, int times = 1) {
    for (int i = 0; i < times; ++i) {
      editor.Apply(action);
      view.Show(editor.Text(), editor.Cursor());
    }
  }
  // The row keeps its trailing blanks, so an offset in it is the column less one and erased cells
  // can be checked.
  std::string Row(int row) const { return ScreenRow(console.screen(), row); }
  std::pair<int, int> Cursor() const { return {console.Position().row, console.Position().column}; }
};

TEST_F(LineViewTest, TypingPastTheLastColumnContinuesOnTheNextRow) {
  StartAt(3, 75);
  Type("0123456789");
  // Columns 75 to 80 take six characters, and the other four go to columns 1 to 4 of row 4.
  EXPECT_EQ(Row(3).substr(74), "012345");
  EXPECT_EQ(Row(4).substr(0, 5), "6789 ");
  EXPECT_EQ(Cursor(), std::make_pair(4, 5));
}

TEST_F(LineViewTest, LeftFromColumnOneGoesToTheLastColumnOfTheRowAbove) {
  StartAt(3, 75);
  Type("0123456789");
  // From column 5 four steps reach column 1, and the fifth has to cross to the row above.
  Do(EditAction::Left, 4);
  EXPECT_EQ(Cursor(), std::make_pair(4, 1));
  Do(EditAction::Left);
  EXPECT_EQ(Cursor(), std::make_pair(3, 80));
}

TEST_F(LineViewTest, TheCursorIsNeverLeftInThePendingWrap) {
  StartAt(3, 71);
  console.screen();
  // Ten characters from column 71 end exactly in column 80, where the console by itself would stay
  // at column 81 until the next character.
  Type("0123456789");
  // The text ends in column 80: the cursor stands on column 1 of the next row.
  EXPECT_EQ(Cursor(), std::make_pair(4, 1));
  Do(EditAction::Home);
  EXPECT_EQ(Cursor(), std::make_pair(3, 71));
  Do(EditAction::End);
  EXPECT_EQ(Cursor(), std::make_pair(4, 1));
}

TEST_F(LineViewTest, APromptThatFillsTheRowStartsTheAnswerOnTheNextRow) {
  console.ClearScreen();
  // Column 81 is the pending wrap on 80 columns, the state the console is in after a character in
  // the last column.
  ConsoleProbe::SetPosition(console, 5, 81);
  view.Start();
  EXPECT_EQ(Cursor(), std::make_pair(6, 1));
  Type("x");
  EXPECT_EQ(Row(6).substr(0, 2), "x ");
}

TEST_F(LineViewTest, WritingPastTheBottomScrollsTheScrollArea) {
  console.ClearScreen();
  console.PrintText("top");
  // Row 24 is the last row of the scroll area; row 25 belongs to the function-key line.
  ConsoleProbe::SetPosition(console, 24, 1);
  view.Start();
  Type(std::string(80, 'a'));
  // The text filled row 24 to its end: the cursor went to a new row 24.
  EXPECT_EQ(Cursor(), std::make_pair(24, 1));
  EXPECT_EQ(Row(23), std::string(80, 'a'));
  EXPECT_EQ(Row(24), std::string(80, ' '));
  EXPECT_EQ(Row(1), std::string(80, ' '));  // "top" scrolled away
  Type("b");
  EXPECT_EQ(Row(24).substr(0, 2), "b ");
  // Moving left goes back over the row start without scrolling.
  Do(EditAction::Home);
  // The start of the answer moved up with the scrolling, so Home must lead to row 23 and not to
  // row 24, where the answer began.
  EXPECT_EQ(Cursor(), std::make_pair(23, 1));
  EXPECT_EQ(Row(23), std::string(80, 'a'));
}

TEST_F(LineViewTest, CellsTheTextNoLongerCoversBecomeBlank) {
  StartAt(2, 78);
  Type("abcdef");
  Do(EditAction::Home);
  // "abc" stands in row 2 and "def" in row 3. Two deletions leave "cdef", so the rest moves back
  // across the row end and two cells of row 3 must be blanked.
  Do(EditAction::Delete, 2);
  EXPECT_EQ(Row(2).substr(77), "cde");
  EXPECT_EQ(Row(3).substr(0, 4), "f   ");
  EXPECT_EQ(Cursor(), std::make_pair(2, 78));
  Do(EditAction::DeleteToEnd);
  EXPECT_EQ(Row(2).substr(77), "   ");
  EXPECT_EQ(Row(3).substr(0, 4), "    ");
}

TEST_F(LineViewTest, TextToTheRightOfTheAnswerStays) {
  console.ClearScreen();
  console.PrintText("> old answer");
  ConsoleProbe::SetPosition(console, 1, 3);
  view.Start();
  Type("12");
  // The answer covers just the o and the l of "old". Erasing it blanks these two cells and must
  // not clear the rest of the row.
  EXPECT_EQ(Row(1).substr(0, 12), "> 12d answer");
  Do(EditAction::Erase);
  EXPECT_EQ(Row(1).substr(0, 12), ">   d answer");
}

TEST_F(LineViewTest, OnAScreenTooSmallForTheAnswerMovingLeftStaysOnTheScreen) {
  // Four rows leave three for scrolling, that is 120 cells, fewer than the 200 characters typed
  // below.
  TextConsole small{ConsoleSetup{40, 4}};
  LineView smallView{small, true};
  small.ClearScreen();
  smallView.Start();
  LineEditor edit;
  for (int i = 0; i < 200; ++i) {
    // Neighbouring characters differ, so a shift by a single cell shows in the comparison.
    edit.AddToGroup(static_cast<uint8_t>('A' + i % 26));
    edit.PlaceGroup();
    smallView.Show(edit.Text(), edit.Cursor());
  }
  edit.Apply(EditAction::Home);
  smallView.Show(edit.Text(), edit.Cursor());
  // The cell of index 0 has scrolled away, three rows above the top, so the cursor waits in the
  // top left corner.
  EXPECT_EQ(small.Position().row, 1);
  EXPECT_EQ(small.Position().column, 1);
  // Rewriting starts at index 0, among cells that are off the screen. The view must count the 120
  // characters before row 1 without showing them, or the visible rows would come out displaced.
  edit.Apply(EditAction::Delete);
  smallView.Show(edit.Text(), edit.Cursor());
  edit.Apply(EditAction::End);
  smallView.Show(edit.Text(), edit.Cursor());
  // The cells keep their places: rows 1 and 2 show characters 120 to 199 of the text
  // (row 3 is the one that the full text left blank), shifted by the deleted one.
  auto row = [&](int r) { return ScreenRow(small.screen(), r); };
  EXPECT_EQ(row(1), edit.Text().substr(120, 40));
  EXPECT_EQ(row(2), edit.Text().substr(160, 39) + " ");
  // The text is now 199 long. Index 199 is the last cell of its fifth row of 40, shown in row 2,
  // so the cursor is in column 40 and no wrap is pending.
  EXPECT_EQ(small.Position().row, 2);
  EXPECT_EQ(small.Position().column, 40);
}

TEST_F(LineViewTest, WithoutDrawingTheScreenIsLeftAlone) {
  LineView hidden{console, false};
  console.ClearScreen();
  // Neither Start nor Show may write or move the cursor here, although the editor's text does
  // change.
  hidden.Start();
  editor.AddToGroup('x');
  editor.PlaceGroup();
  hidden.Show(editor.Text(), editor.Cursor());
  EXPECT_EQ(Row(1), std::string(80, ' '));
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
}

}  // namespace
}  // namespace z27
