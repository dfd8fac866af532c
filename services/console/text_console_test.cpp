/*
 * Drives a TextConsole through its statements and reads back the screen model or, when output is
 * redirected, the text that a StringSink collected. The fixture's tests start from a cleared 80 by
 * 25 screen with the key line hidden; the narrow and redirected tests build consoles of their own.
 * Positions are compared as row and column, column 81 being the pending wrap of an 80-column row.
 * ConsoleProbe sets positions that MoveCursor would refuse, such as that one. The formatted tests
 * open a statement with PrintUsing, pass items against the format's fields, and close it with
 * EndStatement or EndLine.
 */
#include "services/console/text_console.h"

#include <gtest/gtest.h>

#include <string>

#include "services/errors/run_time_error.h"
#include "tests/support/console_probe.h"
#include "tests/support/screen_dump.h"
#include "tests/support/string_sink.h"

namespace z27 {
namespace {

std::string Row(const TextConsole& console, int row) { return ScreenRow(console.screen(), row); }

std::string Blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

// The defaulted comparison lets one EXPECT_EQ check row and column together, so a cursor that is
// right in only one of them fails.
struct Position {
  int row;
  int column;
  friend bool operator==(const Position&, const Position&) = default;
};
Position At(const TextConsole& console) {
  return {console.Position().row, console.Position().column};
}

// googletest builds a new fixture for each test, so no cursor, key line or open statement carries
// over. The default setup has no display and no redirected output: printed text lands in the
// screen model alone.
class ConsoleTest : public ::testing::Test {
 protected:
  TextConsole console{ConsoleSetup{}};
  void SetUp() override {
    // While the key line is hidden, MoveCursor accepts row 25; the test that starts a new line
    // from that row relies on it.
    console.HideKeyLine();
    console.ClearScreen();
  }
  void Print(std::string_view text) { console.PrintText(text); }
};

TEST_F(ConsoleTest, ClearedScreenIsBlankWithCursorHome) {
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(Row(console, row), Blanks(80)) << row;
    for (int column = 1; column <= 80; ++column) {
      EXPECT_EQ(console.screen().At(row, column).attribute, kNormalAttribute);
    }
  }
  // The parentheses are needed: without them the macro would take the comma inside the braces as
  // the start of another argument.
  EXPECT_EQ(At(console), (Position{1, 1}));
}

// Four blanks and 76 characters make exactly 80, so the cursor rests in column 81 of row 1.
// EndLine then uses up the pending wrap and lands on row 2; wrapping first and ending the line
// afterwards would give row 3.
TEST_F(ConsoleTest, TextFillingTheLineLeavesTheWrapPendingAndEndLineAddsNoEmptyRow) {
  console.TabToColumn(5);
  Print("");
  Print(std::string(76, '~'));
  EXPECT_EQ(At(console), (Position{1, 81}));
  console.EndLine();
  EXPECT_EQ(At(console), (Position{2, 1}));
  EXPECT_EQ(Row(console, 1), Blanks(4) + std::string(76, '~'));
}

// A text that the fit rule leaves where it is puts its characters as PutChar puts them
// one by one: line ends within it, wraps at the last column, rows scrolled off at the
// bottom.
TEST_F(ConsoleTest, ATextIsItsCharactersOneByOne) {
  // The last text fills rows 1 to 24 with 1920 characters, so its "end" has to scroll the area
  // before it can be placed.
  const std::string texts[] = {
      "abc",  std::string(80, 'x'),         std::string(81, 'y') + "z",        "a\rb\nc",
      "\n\n", std::string(79, 'w') + "\rv", std::string(24 * 80, 'q') + "end",
  };
  for (int column : {1, 40, 80, 81}) {
    for (const std::string& text : texts) {
      // PrintText starts a new line before a text that does not fit, which single characters never
      // do, so such pairs cannot match. From column 40 there is room for 81 - 40 = 41 characters.
      // From column 1 even an overlong text starts where it is.
      if (column > 1 && static_cast<int>(text.size()) > 81 - column) continue;  // a new line first
      TextConsole byText{ConsoleSetup{}}, byCharacter{ConsoleSetup{}};
      for (TextConsole* each : {&byText, &byCharacter}) {
        each->HideKeyLine();
        each->ClearScreen();
        for (int i = 1; i < column; ++i) each->PutChar('.');
      }
      byText.PrintText(text);
      for (char c : text) byCharacter.PutChar(static_cast<uint8_t>(c));
      for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(Row(byText, row), Row(byCharacter, row)) << column << " " << text.size();
      }
      EXPECT_EQ(At(byText), At(byCharacter)) << column << " " << text.size();
    }
  }
}

// The wrap is carried out by the next character, not by the one that filled the row: 'b' goes to
// column 1 of row 2 and leaves the cursor in column 2.
TEST_F(ConsoleTest, CharacterInPendingWrapGoesToNextRow) {
  Print(std::string(80, 'a'));
  EXPECT_EQ(At(console), (Position{1, 81}));
  Print("");  // an empty text changes nothing, even in the pending wrap
  EXPECT_EQ(At(console), (Position{1, 81}));
  console.PutChar('b');
  EXPECT_EQ(At(console), (Position{2, 2}));
  EXPECT_EQ(Row(console, 2), "b" + Blanks(79));
}

// From column 11 there are 70 columns left. A text of 70 ends in the pending wrap; one of 71 moves
// to row 2 whole and ends before column 72. From column 1 a new line would gain nothing, so 85
// characters fill row 1 and put 5 on row 2.
TEST_F(ConsoleTest, FitRule) {
  struct Case {
    int startColumn;
    int length;
    Position after;
  } cases[] = {
      {11, 70, {1, 81}},  // exactly fills the rest of the line
      {11, 71, {2, 72}},  // too long: a new line first
      {1, 85, {2, 6}},    // longer than a line from column 1: wraps
      {11, 0, {1, 11}},   // empty: nothing at all
  };
  for (const auto& c : cases) {
    console.ClearScreen();
    console.MoveCursor(1, static_cast<int16_t>(c.startColumn));
    Print(std::string(static_cast<size_t>(c.length), 'x'));
    EXPECT_EQ(At(console), c.after) << c.startColumn << "+" << c.length;
  }
}

// Each row carries its own number, so the shift by one shows: row 1 then holds "row2", row 23
// holds "row24" and row 24 is blank. Row 25 lies outside the scroll area and must keep the key
// line.
TEST_F(ConsoleTest, NewLineOnLastScrollRowScrollsAndLeavesKeyLine) {
  for (int row = 1; row <= 24; ++row) {
    console.MoveCursor(static_cast<int16_t>(row), 1);
    Print("row" + std::to_string(row));
  }
  console.ToggleKeyLine();
  std::string keyLine = Row(console, 25);
  console.MoveCursor(24, 10);
  console.NewLine();
  EXPECT_EQ(At(console), (Position{24, 1}));
  EXPECT_EQ(Row(console, 1), "row2" + Blanks(76));
  EXPECT_EQ(Row(console, 23), "row24" + Blanks(75));
  EXPECT_EQ(Row(console, 24), Blanks(80));
  EXPECT_EQ(Row(console, 25), keyLine);
}

// Row 25 has no row below it, so the new line scrolls rows 1 to 24 and puts the cursor on row 24.
// "top" leaving row 1 proves the scroll.
TEST_F(ConsoleTest, NewLineFromKeyLineRowScrollsTheScrollArea) {
  console.MoveCursor(1, 1);
  Print("top");
  console.MoveCursor(25, 1);
  console.NewLine();
  EXPECT_EQ(At(console), (Position{24, 1}));
  EXPECT_EQ(Row(console, 1), Blanks(80));
}

// A target left of the cursor is reached on the next row, as from 20 to 15. Values below 1 count
// as column 1, so 0 from column 5 gives row 2, and 81 comes round to column 1 of the 80-column
// row.
TEST_F(ConsoleTest, TabToColumn) {
  struct Case {
    int from;
    int16_t n;
    Position after;
  } cases[] = {
      {1, 15, {1, 15}}, {15, 15, {1, 15}}, {20, 15, {2, 15}}, {1, 5, {1, 5}},
      {5, 0, {2, 1}},   {1, 1, {1, 1}},    {1, 81, {1, 1}},   {1, -3, {1, 1}},
  };
  for (const auto& c : cases) {
    console.ClearScreen();
    console.MoveCursor(1, static_cast<int16_t>(c.from));
    console.TabToColumn(c.n);
    EXPECT_EQ(At(console), c.after) << c.from << " tab " << c.n;
  }
}

// The answer is the row a new line would reach: 11 from row 10, but 24 from row 24, where the area
// scrolls, and 24 from the key line's row as well. At column 80 no wrap is pending, so the row is
// the cursor's own.
TEST_F(ConsoleTest, CursorRowInPendingWrap) {
  struct Case {
    int row;
    int16_t expected;
  } cases[] = {{10, 11}, {24, 24}, {25, 24}};
  for (const auto& c : cases) {
    ConsoleProbe::SetPosition(console, c.row, 81);
    EXPECT_EQ(console.CursorRow(), c.expected) << c.row;
    EXPECT_EQ(At(console), (Position{c.row, 81}));
  }
  ConsoleProbe::SetPosition(console, 10, 80);
  EXPECT_EQ(console.CursorRow(), 10);
}

TEST_F(ConsoleTest, MoveCursorBounds) {
  struct Case {
    int16_t row;
    int16_t column;
    bool keyLineShown;
    bool valid;
  } cases[] = {
      {24, 1, false, true},   {25, 1, false, true},  {1, 80, false, true},
      {0, 1, false, false},   {26, 1, false, false}, {24, 0, false, false},
      {24, 81, false, false}, {25, 1, true, false},  {24, 1, true, true},
  };
  for (const auto& c : cases) {
    if (ConsoleProbe::KeyLineShown(console) != c.keyLineShown) console.ToggleKeyLine();
    // A known start, different from every target in the table, shows that a refused move leaves
    // the position untouched.
    ConsoleProbe::SetPosition(console, 3, 7);
    if (c.valid) {
      console.MoveCursor(c.row, c.column);
      EXPECT_EQ(At(console), (Position{c.row, c.column}));
    } else {
      try {
        console.MoveCursor(c.row, c.column);
        ADD_FAILURE() << c.row << "," << c.column << " was accepted";
      } catch (const RunTimeFailure& failure) {
        EXPECT_EQ(failure.number, 5);
        EXPECT_EQ(At(console), (Position{3, 7}));
      }
    }
  }
}

TEST_F(ConsoleTest, KeyLineShownAndHidden) {
  ConsoleProbe::SetPosition(console, 5, 9);
  console.HideKeyLine();  // hidden already: nothing happens
  EXPECT_EQ(Row(console, 25), Blanks(80));
  console.ToggleKeyLine();
  std::string expected;
  // Each key takes eight columns: nine single digits with 7 blanks and "10" with 6 make 9 * 8 + 8
  // = 80.
  for (int key = 1; key <= 9; ++key) expected += std::to_string(key) + Blanks(7);
  expected += "10" + Blanks(6);
  EXPECT_EQ(Row(console, 25), expected);
  EXPECT_EQ(At(console), (Position{5, 9}));
  console.ClearScreen();  // a shown line stays shown across a clear
  EXPECT_EQ(Row(console, 25), expected);
  console.ToggleKeyLine();
  EXPECT_EQ(Row(console, 25), Blanks(80));
  EXPECT_EQ(At(console), (Position{1, 1}));
}

// At eight columns a key, 40 columns hold five. A new console starts with the key line hidden, so
// a single toggle shows it.
TEST(ConsoleNarrow, KeyLineOfFortyColumnsHasFiveKeys) {
  TextConsole console(ConsoleSetup{40, 25, nullptr, nullptr});
  console.ToggleKeyLine();
  EXPECT_EQ(Row(console, 25), "1       2       3       4       5       ");
}

TEST(ConsoleRedirected, PrintedTextGoesToStandardOutputWithLineFeeds) {
  StringSink sink;
  TextConsole console(ConsoleSetup{80, 25, nullptr, &sink});
  console.HideKeyLine();
  console.ClearScreen();
  console.TabToColumn(15);
  console.PrintText("");
  console.PrintText("banner");
  console.EndLine();
  console.PrintText("");
  console.EndLine();
  // These leave the output column at 79 with two columns free, so the three characters of "abc"
  // need a new line first, although the screen's own cursor has not moved.
  console.PrintText(std::string(78, 'x'));
  console.PrintText("abc");  // does not fit: the fit rule counts the output column
  console.EndLine();
  EXPECT_EQ(sink.text, Blanks(14) + "banner\n\n" + std::string(78, 'x') + "\nabc\n");
  EXPECT_EQ(Row(console, 1), Blanks(80));
  console.MoveCursor(10, 4);  // the screen's cursor still moves
  EXPECT_EQ(At(console), (Position{10, 4}));
  EXPECT_EQ(console.CursorRow(), 10);
}

// Only the screen breaks a row at column 80. The fit rule adds no line end either, because the
// text starts in column 1.
TEST(ConsoleRedirected, NoWrapAtTheLastColumn) {
  StringSink sink;
  TextConsole console(ConsoleSetup{80, 25, nullptr, &sink});
  console.PrintText(std::string(85, 'y'));
  console.EndLine();
  EXPECT_EQ(sink.text, std::string(85, 'y') + "\n");
}

// EndLine, a CR character and NewLine each produce one line end, hence three in a row after "ab".
TEST(ConsoleRedirected, LinesEndWithThePlatformsLineEnd) {
  for (std::string lineEnd : {"\n", "\r\n"}) {
    StringSink sink;
    sink.lineEnd = lineEnd;
    TextConsole console(ConsoleSetup{80, 25, nullptr, &sink});
    console.PrintText("ab");
    console.EndLine();
    console.PutChar('\r');
    console.NewLine();
    EXPECT_EQ(sink.text, "ab" + lineEnd + lineEnd + lineEnd);
  }
}

// A message takes CR LF, a lone CR and a lone LF each as one line end: on the screen a
// new line, in redirected output the platform's line end.
TEST_F(ConsoleTest, AMessageTakesCrLfAsOneLineEndOnTheScreenOrInRedirectedOutput) {
  // From row 3 the first CR LF leads to row 4 and the second to row 5. Counting CR and LF
  // separately would put "ab" on row 5.
  ConsoleProbe::SetPosition(console, 3, 5);
  console.WriteMessage("\r\nab\r\ncd");
  EXPECT_EQ(At(console), (Position{5, 3}));
  EXPECT_EQ(Row(console, 4), "ab" + Blanks(78));
  EXPECT_EQ(Row(console, 5), "cd" + Blanks(78));

  StringSink sink;
  sink.lineEnd = "\r\n";
  TextConsole redirected{ConsoleSetup{80, 25, nullptr, &sink}};
  redirected.ClearScreen();
  redirected.WriteMessage("\r\nFile not found\rx\n\xfe");
  EXPECT_EQ(sink.text, "\r\nFile not found\r\nx\r\n\xfe");
  EXPECT_EQ(Row(redirected, 1), Blanks(80));  // the screen is left alone
}

// Code 7 is stored like the others and takes a cell instead of sounding a bell, so three codes
// move the cursor to column 4.
TEST_F(ConsoleTest, ControlCodesAreStoredAsCharacters) {
  console.PutChar(0x01);
  console.PutChar(0x07);
  console.PutChar(0xB3);
  EXPECT_EQ(console.screen().At(1, 1).code, 0x01);
  EXPECT_EQ(console.screen().At(1, 2).code, 0x07);
  EXPECT_EQ(console.screen().At(1, 3).code, 0xB3);
  EXPECT_EQ(At(console), (Position{1, 4}));
}

TEST_F(ConsoleTest, RestoreConsoleBlanksTheKeyLineAndKeepsThePosition) {
  console.ToggleKeyLine();
  ConsoleProbe::SetPosition(console, 7, 12);
  console.RestoreConsole();
  EXPECT_EQ(Row(console, 25), Blanks(80));
  EXPECT_FALSE(ConsoleProbe::KeyLineShown(console));
  EXPECT_EQ(At(console), (Position{7, 12}));
  EXPECT_TRUE(console.screen().cursorVisible);
  EXPECT_EQ(console.screen().cursorShape, CursorShape::StartUp);
}

// --- Formatted statements -----------------------------------------------------------

constexpr std::string_view kCellFormat = "\\\\### - \\      \\";

// The format has a text field of 2, a number field of 3, the literal " - " and a text field of 8,
// together 16 columns. Longer names are cut to 8 characters. A number too wide for its field is
// written in full after "%", which widens the cell: 1234 takes 5 columns and makes it 18.
TEST_F(ConsoleTest, CellFormatLaysOutFieldsAndLiterals) {
  struct Case {
    int16_t number;
    std::string name;
    std::string cell;
  } cases[] = {
      {7, "ABC     .Z20", "    7 - ABC     "}, {100, "ABCDEFGH.Z21", "  100 - ABCDEFGH"},
      {42, "XYZ", "   42 - XYZ     "},         {0, "", "    0 -         "},
      {-5, "A", "   -5 - A       "},           {-32768, "B", "  %-32768 - B       "},
      {1234, "C", "  %1234 - C       "},
  };
  for (const auto& c : cases) {
    console.ClearScreen();
    console.PrintUsing(kCellFormat);
    console.PrintText("");
    console.PrintInteger(c.number);
    console.PrintText(c.name);
    console.EndStatement();
    EXPECT_EQ(Row(console, 1).substr(0, c.cell.size()), c.cell) << c.number;
    EXPECT_EQ(console.Position().column, static_cast<int>(c.cell.size()) + 1);
  }
}

// Five cells of 16 columns fill the row exactly. The second cell of a statement starts the format
// over without another PrintUsing.
TEST_F(ConsoleTest, FiveCellsFillTheRowAndEndLineAddsNoEmptyRow) {
  for (int first = 1; first <= 6; first += 5) {
    int count = 0;
    for (int statementCells : {2, 2, 1}) {
      console.PrintUsing(kCellFormat);
      for (int i = 0; i < statementCells; ++i, ++count) {
        console.PrintText("");
        console.PrintInteger(static_cast<int16_t>(first + count));
        console.PrintText("ABCDEFGH.Z20");
      }
      // The fifth cell's statement is left open on purpose, so that EndLine closes it while the
      // wrap is pending; the next row of cells must then begin on row 2.
      if (count < 5) {
        console.EndStatement();
        EXPECT_EQ(console.Position().column, 16 * count + 1);
      }
    }
    EXPECT_EQ(console.Position().column, 81);
    console.EndLine();
  }
  EXPECT_EQ(Row(console, 1),
            "    1 - ABCDEFGH    2 - ABCDEFGH    3 - ABCDEFGH    4 - ABCDEFGH    5 - ABCDEFGH");
  EXPECT_EQ(Row(console, 2).substr(0, 16), "    6 - ABCDEFGH");
  EXPECT_EQ(At(console), (Position{3, 1}));
}

TEST_F(ConsoleTest, StatementEndedAfterNumberHasWrittenTheLiteral) {
  console.PrintUsing(kCellFormat);
  console.PrintText("");
  console.PrintInteger(7);
  console.EndStatement();
  EXPECT_EQ(Row(console, 1).substr(0, 8), "    7 - ");
  EXPECT_EQ(console.Position().column, 9);
  // A new statement starts the format afresh: its first field is a text field.
  console.PrintUsing(kCellFormat);
  console.PrintText("ab");
  EXPECT_EQ(Row(console, 1).substr(8, 4), "ab  ");
}

// Error 5 means that the format offers no field at all, and a backslash without its partner does
// not make one. Error 13 means that the next field is of the other kind than the item.
TEST_F(ConsoleTest, FormattedErrors) {
  struct Case {
    std::string_view format;
    bool integerItem;
    int error;
  } cases[] = {
      {"", false, 5},          {"abc", true, 5},
      {kCellFormat, true, 13},  // the format's first field is a text field
      {"##", false, 13},       {"\\ unclosed", false, 5},
  };
  for (const auto& c : cases) {
    // The failed item of the previous case left its statement open, so it is closed before the
    // next format is opened.
    console.EndStatement();
    console.PrintUsing(c.format);
    try {
      if (c.integerItem) {
        console.PrintInteger(1);
      } else {
        console.PrintText("x");
      }
      ADD_FAILURE() << "no error for format " << c.format;
    } catch (const RunTimeFailure& failure) {
      EXPECT_EQ(failure.number, c.error) << c.format;
    }
  }
}

TEST_F(ConsoleTest, LiteralsOfAFormatWithoutFieldAreWrittenBeforeTheError) {
  console.PrintUsing("ab\\c");
  EXPECT_THROW(console.PrintText("x"), RunTimeFailure);
  // The blank in column 5 shows that the four literal characters were written but the item "x" was
  // not.
  EXPECT_EQ(Row(console, 1).substr(0, 5), "ab\\c ");
}

TEST_F(ConsoleTest, FormattedFieldReachingTheLastColumnLeavesTheWrapPending) {
  // From column 73 the first 8 columns of the cell end exactly at column 80, so the name field
  // starts on row 2.
  console.MoveCursor(1, 73);
  console.PrintUsing(kCellFormat);
  console.PrintText("");
  console.PrintInteger(5);
  console.PrintText("NAME");  // no fit rule: the cell wraps by characters
  EXPECT_EQ(Row(console, 1).substr(72), "    5 - ");
  EXPECT_EQ(Row(console, 2).substr(0, 8), "NAME    ");
}

}  // namespace
}  // namespace z27
