/*
 * Runs ReadAnswer from the first key or byte to its result and compares what comes out: the
 * returned item, the screen rows, the cursor, the bells and the text sent to redirected output.
 * The fixture tests feed scripted keys and use a display that records its updates; the redirected
 * tests each build a console and give it a byte source, a text sink or both. Input is queued
 * before the call, because ReadAnswer comes back only after an accepted line, a break key or the
 * end of input. Where one test reads several answers, the console and the AnswerInput carry their
 * state from one to the next.
 */
#include "services/console/answer_input.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/pc_keys.h"
#include "services/errors/run_time_error.h"
#include "tests/support/console_probe.h"
#include "tests/support/screen_dump.h"
#include "tests/support/scripted_keys.h"
#include "tests/support/string_sink.h"

namespace z27 {
namespace {

using namespace key;
// Carries both a character and a scan code, and ActionOf goes by the character. With no character
// the same scan code would be Alt-T, which only beeps.
constexpr PcKey kCtrlT{character::kCtrlT, scan::Letter('T')};

// Records what each Present showed of the cursor, and the bells.
class RecordingDisplay : public Display {
 public:
  // Holds copies of the cursor's state, since the screen goes on changing after each Present.
  struct Shown {
    bool cursorVisible;
    CursorShape shape;
  };
  void Present(Screen& screen) override {
    shown.push_back(Shown{screen.cursorVisible, screen.cursorShape});
    screen.MarkShown();
  }
  void Bell() override { ++bells; }
  void AssumeShown(Screen&) override {}
  std::vector<Shown> shown;
  int bells = 0;
};

// Members are built in this order and destroyed in reverse, so the display, console and keys
// outlive the AnswerInput that refers to them.
class AnswerInputTest : public ::testing::Test {
 protected:
  RecordingDisplay display;
  TextConsole console{ConsoleSetup{80, 25, &display, nullptr}};
  ScriptedKeys keys;
  AnswerInput input{console, &keys, nullptr};

  void SetUp() override { console.ClearScreen(); }
  // Trailing blanks are cut off, so a row holding only the prompt "? " compares equal to "?".
  std::string Row(int row) const { return TrimmedScreenRow(console.screen(), row); }
  std::pair<int, int> Cursor() const { return {console.Position().row, console.Position().column}; }
};

TEST_F(AnswerInputTest, ReturnsTheItemAfterStartingANewLine) {
  keys.Slowly("  12  \r");
  EXPECT_EQ(input.ReadAnswer("? "), "12");
  // The prompt's blank and the two typed ones make three before 12; the two typed after it are on
  // the row but trimmed here, as they are from the item.
  EXPECT_EQ(Row(1), "?   12");
  EXPECT_EQ(Cursor(), std::make_pair(2, 1));
}

TEST_F(AnswerInputTest, ItemsOfTypedLines) {
  // An unclosed quote takes the rest of the line, and Esc erases what was typed, so Enter after it
  // gives the empty text.
  struct Case {
    std::vector<PcKey> keys;
    std::string item;
  } cases[] = {
      {{PcKey{'1'}, PcKey{' '}, PcKey{'2'}, kEnter}, "1 2"},
      {{PcKey{'"'}, PcKey{'1'}, PcKey{','}, PcKey{'2'}, PcKey{'"'}, kEnter}, "1,2"},
      {{PcKey{'"'}, PcKey{'a'}, kEnter}, "a"},
      {{PcKey{'1'}, PcKey{'2'}, kLeft, kEnter}, "12"},  // Enter in the middle of the text
      {{PcKey{'1'}, kEsc, kEnter}, ""},
      {{kEnter}, ""},
  };
  for (const Case& c : cases) {
    for (PcKey key : c.keys) keys.Burst({key});
    EXPECT_EQ(input.ReadAnswer("? "), c.item);
  }
}

// The refused line ends on row 1 and an empty row 2 precedes the message on row 3. The prompt is
// then written again on row 4, and its answer leaves the cursor on row 5.
TEST_F(AnswerInputTest, ALineOfTwoItemsIsAskedForAgainBelow) {
  keys.Slowly("1,2\r3\r");
  EXPECT_EQ(input.ReadAnswer("? "), "3");
  EXPECT_EQ(Row(1), "? 1,2");
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(Row(3), "Redo from start");
  EXPECT_EQ(Row(4), "? 3");
  EXPECT_EQ(Cursor(), std::make_pair(5, 1));
}

TEST_F(AnswerInputTest, EarlierTextRightOfThePromptStaysAndIsNoPartOfTheAnswer) {
  keys.Slowly("12345\r");
  input.ReadAnswer("? ");
  console.MoveCursor(1, 1);
  keys.Slowly("9\r");
  EXPECT_EQ(input.ReadAnswer("? "), "9");
  // The second answer starts from an empty text, so only the 9 is written, over the old 1. The
  // item comes from the editor's text and not from the screen, so 2345 stays visible without being
  // read.
  EXPECT_EQ(Row(1), "? 92345");
}

TEST_F(AnswerInputTest, TheBreakKeysLeaveTheCursorAtTheEndOfTheText) {
  for (PcKey breakKey : {kCtrlC, kCtrlBreak}) {
    console.ClearScreen();
    keys.Slowly("12");
    // Two Left keys take the cursor from column 5 back to column 3, where the text starts; the
    // break must bring it to column 5 again, behind the 2.
    keys.Burst({kLeft, kLeft, breakKey});
    EXPECT_THROW(input.ReadAnswer("? "), BreakRequested);
    EXPECT_EQ(Cursor(), std::make_pair(1, 5));
    EXPECT_EQ(Row(1), "? 12");
  }
}

TEST_F(AnswerInputTest, TheBreakKeyPlacesThePendingGroupFirst) {
  // The break character arrives in the same burst, while abc is still an unplaced group. Apply
  // places the group before it acts on the key, so the text is on the screen when the exception
  // leaves.
  keys.Burst("abc\x03");
  EXPECT_THROW(input.ReadAnswer("? "), BreakRequested);
  EXPECT_EQ(Row(1), "? abc");
  EXPECT_EQ(Cursor(), std::make_pair(1, 6));
}

TEST_F(AnswerInputTest, TheCursorShowsTheModeWhileWaitingAndIsHiddenAfterwards) {
  keys.Burst({PcKey{'a'}});
  keys.Burst({kIns});
  keys.Burst({kEnter});
  input.ReadAnswer("? ");
  // ASSERT rather than EXPECT, because the elements are indexed next. There is one update before
  // each of the three keys: insert mode is off for the first two and on once Ins has been handled.
  ASSERT_EQ(display.shown.size(), 3u);
  EXPECT_TRUE(display.shown[0].cursorVisible);
  EXPECT_EQ(display.shown[0].shape, CursorShape::Underline);
  EXPECT_EQ(display.shown[1].shape, CursorShape::Underline);
  EXPECT_EQ(display.shown[2].shape, CursorShape::Block);
  EXPECT_FALSE(console.screen().cursorVisible);
}

TEST_F(AnswerInputTest, APastedLineIsPlacedInGroupsOfSixteen) {
  // 255 characters are 15 full groups and a rest of 15 that comes together with Enter, so nothing
  // more is waited for after the rest: 1 + 15 = 16 updates.
  keys.Burst(std::string(255, 'x') + "\r");
  EXPECT_EQ(input.ReadAnswer("? "), std::string(255, 'x'));
  // One wait before the first key, then one screen update for each group.
  EXPECT_EQ(display.shown.size(), 16u);
  EXPECT_EQ(display.bells, 0);
}

TEST_F(AnswerInputTest, SlowTypingShowsEveryCharacter) {
  keys.Slowly("abc\r");
  input.ReadAnswer("? ");
  // One update before each of a, b, c and Enter; none follows Enter.
  EXPECT_EQ(display.shown.size(), 4u);
}

TEST_F(AnswerInputTest, AGroupThatWouldPassTheLimitIsRefusedWithOneBeep) {
  keys.Slowly(std::string(250, 'a'));
  // 250 + 7 = 257 passes the limit of 255, so Place refuses all seven, although the first five
  // would have fitted.
  keys.Burst("bcdefgh");
  keys.Burst({kEnter});
  EXPECT_EQ(input.ReadAnswer("? "), std::string(250, 'a'));
  EXPECT_EQ(display.bells, 1);
}

TEST_F(AnswerInputTest, AfterTheLimitEveryCharacterBeepsAndEnterReturnsAll) {
  // Each key is a group of its own here, so 255 are placed and the last three are refused one by
  // one, with a beep each. Enter adds no character and still works on a full line.
  keys.Slowly(std::string(258, 'z') + "\r");
  EXPECT_EQ(input.ReadAnswer(""), std::string(255, 'z'));
  EXPECT_EQ(display.bells, 3);
}

TEST_F(AnswerInputTest, KeysWithoutAnActionBeepOrDoNothing) {
  // Up is listed in the scan code table as a beep; plain F1 is not listed and falls to Ignore, so
  // only one bell sounds.
  keys.Burst({kUp});
  keys.Burst({kF1});  // F1
  keys.Burst({kEnter});
  EXPECT_EQ(input.ReadAnswer("? "), "");
  EXPECT_EQ(display.bells, 1);
}

TEST_F(AnswerInputTest, CtrlTTogglesTheFunctionKeyLine) {
  keys.Slowly("4");
  keys.Burst({kCtrlT});
  keys.Burst({kEnter});
  EXPECT_EQ(input.ReadAnswer("? "), "4");
  EXPECT_TRUE(ConsoleProbe::KeyLineShown(console));
  EXPECT_EQ(Row(25).substr(0, 10), "1       2 ");
  // The key line belongs to the console and stays on between answers, so a second Ctrl-T is needed
  // to remove it.
  keys.Burst({kCtrlT});
  keys.Burst({kEnter});
  input.ReadAnswer("? ");
  EXPECT_FALSE(ConsoleProbe::KeyLineShown(console));
  EXPECT_EQ(Row(25), "");
}

TEST_F(AnswerInputTest, APromptThatFillsTheRowPutsTheAnswerOnTheNextRow) {
  keys.Slowly("7\r");
  // The prompt uses all 80 columns and leaves the cursor in the pending wrap. LineView::Start
  // resolves it by writing a blank, which lands on row 2, and stepping back onto that cell.
  EXPECT_EQ(input.ReadAnswer(std::string(80, '>')), "7");
  EXPECT_EQ(Row(1), std::string(80, '>'));
  EXPECT_EQ(Row(2), "7");
  EXPECT_EQ(Cursor(), std::make_pair(3, 1));
}

TEST_F(AnswerInputTest, OnTheLastRowOfTheScrollAreaEachAnswerScrolls) {
  console.PrintText("menu");
  // Row 24 is the last one that scrolls. Ending the line there moves the prompt up to row 23 and
  // leaves the cursor on row 24.
  console.MoveCursor(24, 1);
  keys.Slowly("\r");
  EXPECT_EQ(input.ReadAnswer("? "), "");
  EXPECT_EQ(Row(23), "?");
  EXPECT_EQ(Cursor(), std::make_pair(24, 1));
}

// --- Redirected standard input and output --------------------------------------------

TEST(AnswerInputRedirectedTest, ReadsLinesEndedByCrLfOrEitherAlone) {
  TextConsole console{ConsoleSetup{}};
  console.ClearScreen();
  // CR LF counts as one line end, but the second of two CRs ends a line of its own, which is the
  // fourth, empty answer.
  StringBytes bytes("12\r\n34\n56\r\r");
  AnswerInput input{console, nullptr, &bytes};
  EXPECT_EQ(input.ReadAnswer("? "), "12");
  EXPECT_EQ(input.ReadAnswer("? "), "34");
  EXPECT_EQ(input.ReadAnswer("? "), "56");
  EXPECT_EQ(input.ReadAnswer("? "), "");
  // The typed characters appear on the screen.
  EXPECT_EQ(TrimmedScreenRow(console.screen(), 1), "? 12");
  EXPECT_EQ(TrimmedScreenRow(console.screen(), 3), "? 56");
}

// The LF of the answer's CR LF is taken with the answer when it is there already, so
// that the game reads the next line; one that comes later is skipped by the next answer.
TEST(AnswerInputRedirectedTest, TheLineFeedAfterTheAnswersCarriageReturnIsTakenWhenWaiting) {
  struct Case {
    std::string bytes;
    size_t waiting;  // bytes there to be read at once
    size_t taken;    // bytes taken by the answer
  } cases[] = {
      {"1\r\nGAME\n", 9, 3},  // a file: the LF is there
      {"1\r\nGAME\n", 2, 2},  // a pipe whose LF has not come yet
      {"1\rGAME\n", 8, 2},    // a CR alone: the next byte is the game's
      {"1\n\nGAME\n", 9, 2},  // an LF line end: the empty line after it is the game's
  };
  for (const Case& c : cases) {
    TextConsole console{ConsoleSetup{}};
    StringBytes bytes(c.bytes);
    bytes.waiting = c.waiting;
    AnswerInput input{console, nullptr, &bytes};
    EXPECT_EQ(input.ReadAnswer("? "), "1");
    EXPECT_EQ(bytes.Taken(), c.taken) << c.bytes << " " << c.waiting;
  }
  // The LF that came late is no empty answer.
  TextConsole console{ConsoleSetup{}};
  StringBytes bytes("1\r\n2\r");
  bytes.waiting = 2;
  // Both answers must use the same AnswerInput: it remembers between calls that the last byte was
  // a CR, which is how the late LF is recognised and skipped.
  AnswerInput input{console, nullptr, &bytes};
  EXPECT_EQ(input.ReadAnswer("? "), "1");
  EXPECT_EQ(input.ReadAnswer("? "), "2");
}

TEST(AnswerInputRedirectedTest, EveryByteHasAnEffect) {
  TextConsole console{ConsoleSetup{}};
  console.ClearScreen();
  // The length is given because the text contains a zero byte. The literal is split after \x1b and
  // \x08, since c and d would otherwise be read as further hex digits. Esc erases all before it,
  // Backspace removes the c, and the tab after d adds 8 - 1 = 7 blanks.
  StringBytes bytes(
      std::string("a\0b\x01\x7f\xff\x1b"
                  "c\x08"
                  "d\tx\r",
                  14));
  AnswerInput input{console, nullptr, &bytes};
  EXPECT_EQ(input.ReadAnswer(""), "d       x");
  // Without an Esc the bytes stay in the answer: the zero byte becomes FEh, and 01h, 7Fh and FFh
  // are placed as characters.
  StringBytes more(std::string("a\0b\x01\x7f\xff\r", 7));
  AnswerInput again{console, nullptr, &more};
  EXPECT_EQ(again.ReadAnswer(""),
            "a\xfe"
            "b\x01\x7f\xff");
}

TEST(AnswerInputRedirectedTest, GroupsEndOnlyAtSixteenCharactersOrAnEditingCharacter) {
  TextConsole console{ConsoleSetup{}};
  console.ClearScreen();
  // 260 characters: fifteen groups fit, the sixteenth would pass 255 and is refused,
  // the last four are placed at the carriage return.
  StringBytes bytes(std::string(240, 'a') + std::string(16, 'b') + "cdef\r");
  AnswerInput input{console, nullptr, &bytes};
  // The refused group changes neither text nor cursor, so cdef follows directly on the 240 a's,
  // giving 244 characters.
  EXPECT_EQ(input.ReadAnswer(""), std::string(240, 'a') + "cdef");
}

TEST(AnswerInputRedirectedTest, TheEndOfInputBeforeALineEndIsError62AtTheCallersPlace) {
  TextConsole console{ConsoleSetup{}};
  console.ClearScreen();
  StringBytes bytes("12");
  AnswerInput input{console, nullptr, &bytes};
  // Passed explicitly, so that the place in the failure can be compared with a known one; the
  // default argument would name the line of the call.
  std::source_location where = std::source_location::current();
  try {
    input.ReadAnswer("? ", where);
    FAIL() << "ReadAnswer returned";
  } catch (const RunTimeFailure& failure) {
    EXPECT_EQ(failure.number, 62);
    EXPECT_EQ(failure.place, PlaceOf(where));
  }
  // The unfinished group is placed before the error is raised, so the 12 is on the screen with the
  // cursor behind it.
  EXPECT_EQ(TrimmedScreenRow(console.screen(), 1), "? 12");
  EXPECT_EQ(console.Position().column, 5);
}

TEST(AnswerInputRedirectedTest, TheCursorGoesToTheEndOfTheTextAtTheEndOfInput) {
  TextConsole console{ConsoleSetup{}};
  console.ClearScreen();
  StringBytes bytes("abcd\x1d\x1d");  // Ctrl-] is Left
  AnswerInput input{console, nullptr, &bytes};
  EXPECT_THROW(input.ReadAnswer(""), RunTimeFailure);
  // The two Left characters put the cursor on c in column 3; the end of input moves it behind the
  // d, to column 5.
  EXPECT_EQ(console.Position().column, 5);
}

TEST(AnswerInputRedirectedTest, RedirectedOutputGetsThePromptTheAnswerAndALineEnd) {
  StringSink sink;
  TextConsole console{ConsoleSetup{80, 25, nullptr, &sink}};
  console.ClearScreen();
  ScriptedKeys keys;
  keys.Slowly("1,2\r5\r");
  AnswerInput input{console, &keys, nullptr};
  EXPECT_EQ(input.ReadAnswer("? "), "5");
  // The first line feed ends the refused line and the second makes the empty line before the
  // message.
  EXPECT_EQ(sink.text, "? 1,2\n\nRedo from start\n? 5\n");
  // What was typed on the keyboard is shown on the screen, each line ended there.
  EXPECT_EQ(TrimmedScreenRow(console.screen(), 1), "1,2");
  EXPECT_EQ(TrimmedScreenRow(console.screen(), 2), "5");
  EXPECT_EQ(console.Position().row, 3);
}

TEST(AnswerInputRedirectedTest, WithBothRedirectedTheScreenIsLeftAlone) {
  StringSink sink;
  TextConsole console{ConsoleSetup{80, 25, nullptr, &sink}};
  console.ClearScreen();
  StringBytes bytes("42\n");
  AnswerInput input{console, nullptr, &bytes};
  EXPECT_EQ(input.ReadAnswer("? "), "42");
  EXPECT_EQ(sink.text, "? 42\n");
  EXPECT_EQ(TrimmedScreenRow(console.screen(), 1), "");
  EXPECT_EQ(console.Position().row, 1);
  EXPECT_EQ(console.Position().column, 1);
}

// A teletype has shown the typed line and its line end itself: redirected output (the
// teletype) does not get them a second time, and goes on in its first column.
TEST(AnswerInputRedirectedTest, AnAnswerThatTheTerminalEchoedIsNotWrittenAgain) {
  StringSink sink;
  TextConsole console{ConsoleSetup{80, 25, nullptr, &sink}};
  console.ClearScreen();
  StringBytes bytes("1,2\n5\n");
  bytes.echoed = true;
  AnswerInput input{console, nullptr, &bytes};
  EXPECT_EQ(input.ReadAnswer("? "), "5");
  console.TabToColumn(3);
  console.PrintText("x");
  // The echoed answers and their line ends are absent; the line feed after the first prompt is the
  // empty line before the message. The console counts from column 1 after the echoed line end, so
  // the tab to column 3 writes two blanks. Had it still counted from behind the prompt, none would
  // appear.
  EXPECT_EQ(sink.text, "? \nRedo from start\n?   x");
}

TEST(AnswerInputRedirectedTest, NoKeyIsWaitedForOrLookedFor) {
  TextConsole console{ConsoleSetup{}};
  StringBytes bytes("7\r");
  AnswerInput input{console, nullptr, &bytes};
  EXPECT_EQ(input.ReadAnswer("? "), "7");
  EXPECT_FALSE(console.screen().cursorVisible);
}

}  // namespace
}  // namespace z27
