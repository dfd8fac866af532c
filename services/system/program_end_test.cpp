#include "services/system/program_end.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/pc_keys.h"
#include "services/errors/device_failure.h"
#include "tests/support/fake_terminal.h"
#include "tests/support/screen_dump.h"
#include "tests/support/string_sink.h"

namespace z27 {
namespace {

// Keys as the user types them: `typedAhead` before the prompt is written, `later` after.
class FakeKeys : public KeySource {
 public:
  explicit FakeKeys(std::vector<std::string>& log) : log_(log) {}
  PcKey ReadKey() override {
    log_.push_back("read");
    if (typedAhead.empty()) return later;
    PcKey key = typedAhead.front();
    typedAhead.pop_front();
    return key;
  }
  bool KeyWaiting() override { return !typedAhead.empty(); }
  void DiscardTypeAhead() override {
    log_.push_back("discard");
    typedAhead.clear();
  }
  // No time passes in the tests: the pause is logged with its length.
  void Pause(std::chrono::milliseconds time) override {
    log_.push_back("pause " + std::to_string(time.count()));
  }
  std::deque<PcKey> typedAhead;
  PcKey later{'x', scan::Letter('X')};

 private:
  std::vector<std::string>& log_;
};

std::string Row(const TextConsole& console, int row) { return ScreenRow(console.screen(), row); }

// Padded to a full row, so that a comparison also fails on characters left over to the right of
// the text.
std::string Line(std::string_view text) { return PaddedRow(text); }

// Every row of the screen, one after the other.
std::string ScreenText(const TextConsole& console) {
  std::string text;
  for (int row = 1; row <= console.Height(); ++row) text += Row(console, row);
  return text;
}

const std::string kBlankRow(80, ' ');
const std::string kPrompt = "Hit any key to return to system";
const FailurePlace kPlace{0x1234, 0x0074};
// Written out rather than built with ReportLine, so the screen tests do not take their expectation
// from the code they check. The offset 0x0074 must appear with its leading zeros.
const std::string kFileExists = "File already exists in module Z27      at address 1234:0074";

struct Position {
  int row;
  int column;
  friend bool operator==(const Position&, const Position&) = default;
};

// A program end over a console of 80 x 25 without a display; standard input and output
// are the terminal unless a test says otherwise.
class ProgramEndTest : public ::testing::Test {
 protected:
  // With `sinkIsConsole`, the redirected output is the terminal all the same.
  void Start(bool inputIsConsole = true, bool outputIsConsole = true, bool sinkIsConsole = false) {
    console_ = std::make_unique<TextConsole>(
        ConsoleSetup{80, 25, nullptr, outputIsConsole ? nullptr : &sink_});
    console_->HideKeyLine();
    console_->ClearScreen();
    end_ = std::make_unique<ProgramEnd>(
        ProgramEndSetup{*console_, &keys_, &terminal_,
                        StartUpRecord{inputIsConsole, outputIsConsole}, sinkIsConsole});
  }

  // Runs one of the ends; gives the exit code it returns.
  int End(const std::function<int(ProgramEnd&)>& how) { return how(*end_); }
  int ReportFailure(int number = 58) {
    return End([&](ProgramEnd& end) {
      return end.ReportRunTimeError(RunTimeFailure{static_cast<uint8_t>(number), kPlace});
    });
  }

  TextConsole& console() { return *console_; }
  Position At() const { return {console_->Position().row, console_->Position().column}; }

  std::vector<std::string> log_;
  FakeKeys keys_{log_};
  LoggingTerminal terminal_{log_};
  StringSink sink_;
  // Declared before end_, so that at destruction the program end goes first and its console after
  // it.
  std::unique_ptr<TextConsole> console_;
  std::unique_ptr<ProgramEnd> end_;
};

TEST_F(ProgramEndTest, ReportAtTheStartOfALineHasAnEmptyLineAboveAndThePromptBelow) {
  Start();
  EXPECT_EQ(ReportFailure(), 0);
  EXPECT_EQ(Row(console(), 1), kBlankRow);
  EXPECT_EQ(Row(console(), 2), Line(kFileExists));
  EXPECT_EQ(Row(console(), 3), kBlankRow);
  EXPECT_EQ(Row(console(), 4), Line(kPrompt));
  EXPECT_EQ(Row(console(), 5), kBlankRow);
  // The cursor that the end shows stands after the last line end.
  EXPECT_EQ(At(), (Position{5, 1}));
  EXPECT_EQ(console().screen().cursor.row, 5);
  EXPECT_EQ(console().screen().cursor.column, 1);
  EXPECT_TRUE(console().screen().cursorVisible);
  EXPECT_EQ(console().screen().cursorShape, CursorShape::StartUp);
  EXPECT_EQ(log_, (std::vector<std::string>{"pause 200", "discard", "read", "cooked"}));
}

TEST_F(ProgramEndTest, ReportInMidLineStartsOnTheNextLine) {
  Start();
  // The cursor now stands in column 17, so the report's first line end merely finishes row 1 and
  // no empty row appears above the report.
  console().PrintText("Enter the number");
  EXPECT_EQ(ReportFailure(), 0);
  EXPECT_EQ(Row(console(), 1), Line("Enter the number"));
  EXPECT_EQ(Row(console(), 2), Line(kFileExists));
  EXPECT_EQ(Row(console(), 3), kBlankRow);
  EXPECT_EQ(Row(console(), 4), Line(kPrompt));
  EXPECT_EQ(At(), (Position{5, 1}));
}

TEST_F(ProgramEndTest, ReportFromThePendingWrapStartsOnTheNextLine) {
  Start();
  // Exactly 80 characters fill row 1 and leave the wrap pending. The first line end must use up
  // that wrap and go to row 2; wrapping and then ending the line would put the report on row 3.
  console().PrintText(std::string(80, '-'));
  EXPECT_EQ(ReportFailure(), 0);
  EXPECT_EQ(Row(console(), 1), std::string(80, '-'));
  EXPECT_EQ(Row(console(), 2), Line(kFileExists));
}

TEST_F(ProgramEndTest, ReportOnTheLastScrollRowScrollsAndLeavesTheCursorAfterIt) {
  Start();
  console().MoveCursor(23, 1);
  // A marker whose movement counts the scrolls: from row 23 to row 19 is four.
  console().PrintText("menu");
  console().MoveCursor(24, 1);
  console().ToggleKeyLine();  // the user showed the function-key line
  EXPECT_EQ(ReportFailure(), 0);
  // Four line ends from row 24 scroll the area up four times.
  EXPECT_EQ(Row(console(), 19), Line("menu"));
  EXPECT_EQ(Row(console(), 20), kBlankRow);
  EXPECT_EQ(Row(console(), 21), Line(kFileExists));
  EXPECT_EQ(Row(console(), 22), kBlankRow);
  EXPECT_EQ(Row(console(), 23), Line(kPrompt));
  EXPECT_EQ(Row(console(), 24), kBlankRow);
  // The key line was on this row when the failure came, so a blank row shows that the end removed
  // it.
  EXPECT_EQ(Row(console(), 25), kBlankRow);
  EXPECT_EQ(At(), (Position{24, 1}));
}

TEST_F(ProgramEndTest, RedirectedOutputGetsLineFeedReportLineFeedAndNoPrompt) {
  Start(true, false);
  console().PrintText("Enter the number");
  console().EndLine();
  EXPECT_EQ(ReportFailure(), 0);
  // The first line feed comes from EndLine above and the second from the report, which starts with
  // a line end even when the output already stands at the start of a line.
  EXPECT_EQ(sink_.text, "Enter the number\n\n" + kFileExists + "\n");
  EXPECT_EQ(Row(console(), 1), kBlankRow);  // nothing of it on the screen
  EXPECT_EQ(Row(console(), 2), kBlankRow);
  EXPECT_EQ(log_, (std::vector<std::string>{"cooked"}));  // no wait for a key
}

TEST_F(ProgramEndTest, RedirectedInputAloneShowsTheReportWithoutPrompt) {
  Start(false, true);
  EXPECT_EQ(ReportFailure(), 0);
  EXPECT_EQ(Row(console(), 2), Line(kFileExists));
  EXPECT_EQ(Row(console(), 3), kBlankRow);
  EXPECT_EQ(Row(console(), 4), kBlankRow);
  // Without a prompt there are only two line ends, one before the report and one after it: row 1
  // to 2 to 3.
  EXPECT_EQ(At(), (Position{3, 1}));
  EXPECT_EQ(log_, (std::vector<std::string>{"cooked"}));
}

TEST_F(ProgramEndTest, BreakFollowsTheTypedTextAndAsksForAKey) {
  Start();
  console().MoveCursor(7, 1);
  console().PrintText("Enter the number of the course you want to play, and press ENTER ? 12");
  EXPECT_EQ(End([](ProgramEnd& end) { return end.StopOnBreak(); }), 0);
  EXPECT_EQ(Row(console(), 7),
            Line("Enter the number of the course you want to play, and press ENTER ? 12*Break*"));
  EXPECT_EQ(Row(console(), 8), Line(kPrompt));
  EXPECT_EQ(At(), (Position{9, 1}));
  EXPECT_EQ(log_, (std::vector<std::string>{"discard", "pause 200", "discard", "read", "cooked"}));
}

TEST_F(ProgramEndTest, BreakWithRedirectedOutputWritesBreakAfterTheTypedText) {
  Start(true, false);
  console().PrintText("? 12");
  EXPECT_EQ(End([](ProgramEnd& end) { return end.StopOnBreak(); }), 0);
  EXPECT_EQ(sink_.text, "? 12*Break*");
}

TEST_F(ProgramEndTest, KeysTypedBeforeTheWaitAreDiscardedAndAnyKeyEndsIt) {
  for (PcKey key : {PcKey{'x', scan::Letter('X')}, key::kCtrlC, key::kF1}) {
    log_.clear();
    Start();
    keys_.typedAhead = {PcKey{'1', scan::kOne}, key::kEnter};
    keys_.later = key;
    EXPECT_EQ(ReportFailure(), 0);
    EXPECT_EQ(log_, (std::vector<std::string>{"pause 200", "discard", "read", "cooked"}));
    EXPECT_TRUE(keys_.typedAhead.empty());
  }
}

TEST_F(ProgramEndTest, OrderlyEndWritesNothingBlanksTheBottomRowAndShowsTheCursor) {
  Start();
  console().PrintText("GOLF: done");
  console().EndLine();
  console().ToggleKeyLine();
  ASSERT_NE(Row(console(), 25), kBlankRow);
  EXPECT_EQ(End([](ProgramEnd& end) { return end.EndProgram(); }), 0);
  EXPECT_EQ(Row(console(), 1), Line("GOLF: done"));
  EXPECT_EQ(Row(console(), 2), kBlankRow);
  EXPECT_EQ(Row(console(), 25), kBlankRow);
  EXPECT_EQ(At(), (Position{2, 1}));
  EXPECT_TRUE(console().screen().cursorVisible);
  EXPECT_EQ(console().screen().cursorShape, CursorShape::StartUp);
  EXPECT_EQ(log_, (std::vector<std::string>{"cooked"}));
}

TEST_F(ProgramEndTest, MessageInAWindowOfItsOwnIsFollowedByThePromptAndAKey) {
  terminal_.processes = 1;
  Start();
  console().PrintText("No ZAVO-27 courses were found, this program must be run in");
  console().EndLine();
  EXPECT_EQ(End([](ProgramEnd& end) { return end.EndAfterMessage(); }), 0);
  EXPECT_EQ(Row(console(), 1), Line("No ZAVO-27 courses were found, this program must be run in"));
  EXPECT_EQ(Row(console(), 2), kBlankRow);
  EXPECT_EQ(Row(console(), 3), Line(kPrompt));
  EXPECT_EQ(At(), (Position{4, 1}));
  EXPECT_TRUE(console().screen().cursorVisible);
  EXPECT_EQ(log_, (std::vector<std::string>{"pause 200", "discard", "read", "cooked"}));
}

TEST_F(ProgramEndTest, MessageOnASharedConsoleEndsAtOnce) {
  for (int processes : {0, 2, 3}) {
    log_.clear();
    terminal_.processes = processes;
    Start();
    console().PrintText("the directory that contains GOLF.EXE and the courses.");
    console().EndLine();
    EXPECT_EQ(End([](ProgramEnd& end) { return end.EndAfterMessage(); }), 0) << processes;
    EXPECT_EQ(Row(console(), 2), kBlankRow) << processes;
    EXPECT_EQ(Row(console(), 3), kBlankRow) << processes;
    EXPECT_EQ(At(), (Position{2, 1})) << processes;
    EXPECT_EQ(log_, (std::vector<std::string>{"cooked"})) << processes;
  }
}

// Which ends wait for a key, by the console's process count and the standard handles:
// a failure when standard input and output are the terminal; every end that shows a
// message when the program is alone on its console (a window of its own, which closes
// with the program), its keys come from it and the message is shown in it: a message
// that goes into a file is not, and the key prompt must not follow it there. The
// return from the game never waits.
TEST_F(ProgramEndTest, WhichEndsWaitForAKey) {
  const std::vector<std::pair<const char*, std::function<int(ProgramEnd&)>>> ends = {
      {"after the game", [](ProgramEnd& end) { return end.EndProgram(); }},
      {"after a message", [](ProgramEnd& end) { return end.EndAfterMessage(); }},
      {"after a report",
       [](ProgramEnd& end) {
         return end.ReportRunTimeError(RunTimeFailure{58, kPlace});
       }},
      {"after the break", [](ProgramEnd& end) { return end.StopOnBreak(); }},
  };
  using Waits = std::array<bool, 4>;  // for each of the ends above
  constexpr Waits kNever{false, false, false, false};
  constexpr Waits kAfterFailures{false, false, true, true};
  constexpr Waits kAfterMessages{false, true, true, true};
  // Where the texts go: standard output the terminal, redirected into a file, or
  // redirected to a sink that is the terminal (standard error, for a screen too small).
  enum class Output { Console, File, ConsoleSink };
  struct Case {
    int processes;
    bool inputIsConsole;
    Output output;
    Waits waits;
  } cases[] = {
      // No console count (a POSIX terminal, no console) or a console shared with others.
      {0, true, Output::Console, kAfterFailures},
      {0, true, Output::File, kNever},
      {0, true, Output::ConsoleSink, kNever},
      {0, false, Output::Console, kNever},
      {0, false, Output::File, kNever},
      {3, true, Output::Console, kAfterFailures},
      {3, true, Output::File, kNever},
      {3, true, Output::ConsoleSink, kNever},
      {3, false, Output::Console, kNever},
      {3, false, Output::File, kNever},
      // A window of its own: with its keys every message shown in it waits; without
      // them none can, and a message in a file is not in the window.
      {1, true, Output::Console, kAfterMessages},
      {1, true, Output::ConsoleSink, kAfterMessages},
      {1, true, Output::File, kNever},
      {1, false, Output::Console, kNever},
      {1, false, Output::File, kNever},
      {1, false, Output::ConsoleSink, kNever},
  };
  constexpr const char* kOutputNames[] = {"console", "redirected", "redirected to the console"};
  for (const Case& c : cases) {
    for (size_t e = 0; e < ends.size(); ++e) {
      const bool outputIsConsole = c.output == Output::Console;
      const std::string what = std::string(ends[e].first) + ", " + std::to_string(c.processes) +
                               " processes, input " +
                               (c.inputIsConsole ? "console" : "redirected") + ", output " +
                               kOutputNames[static_cast<int>(c.output)];
      log_.clear();
      sink_.text.clear();
      terminal_.processes = c.processes;
      Start(c.inputIsConsole, outputIsConsole, c.output == Output::ConsoleSink);
      EXPECT_EQ(End(ends[e].second), 0) << what;
      const bool read = std::find(log_.begin(), log_.end(), "read") != log_.end();
      EXPECT_EQ(read, c.waits[e]) << what;
      const std::string shown = outputIsConsole ? ScreenText(console()) : sink_.text;
      const bool prompted = shown.find(kPrompt) != std::string::npos;
      EXPECT_EQ(prompted, c.waits[e]) << what;
      EXPECT_EQ(log_.back(), "cooked") << what;
    }
  }
}

TEST_F(ProgramEndTest, EveryEndHasExitCodeZeroWithAndWithoutTerminal) {
  const std::vector<std::function<int(ProgramEnd&)>> ends = {
      [](ProgramEnd& end) { return end.EndProgram(); },
      [](ProgramEnd& end) { return end.StopOnBreak(); },
      [](ProgramEnd& end) {
        return end.ReportRunTimeError(RunTimeFailure{62, {}});
      },
  };
  for (bool input : {false, true}) {
    for (bool output : {false, true}) {
      for (const auto& how : ends) {
        Start(input, output);
        EXPECT_EQ(End(how), 0);
      }
    }
  }
}

TEST_F(ProgramEndTest, WorksWithoutKeysOrTerminal) {
  console_ = std::make_unique<TextConsole>(ConsoleSetup{});
  console_->ClearScreen();
  end_ = std::make_unique<ProgramEnd>(
      ProgramEndSetup{*console_, nullptr, nullptr, StartUpRecord{true, true}});
  EXPECT_EQ(ReportFailure(53), 0);
  EXPECT_EQ(Row(console(), 4), Line(kPrompt));
  EXPECT_TRUE(log_.empty());
}

TEST_F(ProgramEndTest, RedirectedReportEndsItsLinesWithThePlatformsLineEnd) {
  sink_.lineEnd = "\r\n";
  Start(true, false);
  EXPECT_EQ(ReportFailure(), 0);
  EXPECT_EQ(sink_.text, "\r\n" + kFileExists + "\r\n");
}

TEST_F(ProgramEndTest, NumberWithoutTextIsUnprintable) {
  Start(true, false);
  // 200 fits the failure's 8-bit number but has no message, so the general text takes its place in
  // an otherwise normal report.
  EXPECT_EQ(ReportFailure(200), 0);
  EXPECT_EQ(sink_.text, "\nUnprintable error in module Z27      at address 1234:0074\n");
}

TEST(ReportLine, PiecesStandTogetherWithSixBlanksBetweenZ27AndAt) {
  EXPECT_EQ(ReportLine(53, FailurePlace{0x1234, 0x0074}),
            "File not found in module Z27      at address 1234:0074");
  // The hex digits are upper case and padded to four: 0x00EF becomes 00EF.
  EXPECT_EQ(ReportLine(5, FailurePlace{0xABCD, 0x00EF}),
            "Illegal function call in module Z27      at address ABCD:00EF");
  EXPECT_EQ(ReportLine(7, FailurePlace{}), "Out of memory in module Z27      at address 0000:0000");
}

TEST(MessageCatalogue, TextsOfTheErrorsThisSystemRaises) {
  const std::vector<std::pair<int, std::string_view>> texts = {
      {5, "Illegal function call"},   {7, "Out of memory"},     {13, "Type mismatch"},
      {24, "Device timeout"},         {25, "Device fault"},     {27, "Out of paper"},
      {53, "File not found"},         {57, "Device I/O error"}, {58, "File already exists"},
      {62, "Input past end of file"}, {64, "Bad file name"},    {68, "Device unavailable"},
      {70, "Permission denied"},      {71, "Disk not ready"},   {72, "Disk-media error"},
      {74, "Rename across disks"},    {76, "Path not found"},
  };
  for (const auto& [number, text] : texts) {
    EXPECT_EQ(MessageText(number), text) << number;
    // The catalogue keeps the text of error n under key 0x1000 + n, so error 53 (0x35) is found
    // under 0x1035.
    EXPECT_EQ(CatalogueText(static_cast<uint16_t>(0x1000 + number)), text) << number;
  }
  // Includes neighbours of listed numbers and values outside a byte; MessageText must answer them
  // with the general text, not fail.
  for (int number : {-1, 0, 1, 2, 6, 52, 75, 77, 200, 255, 256}) {
    EXPECT_EQ(MessageText(number), "Unprintable error") << number;
  }
  // 0x10FF is the key of number 255, under which the catalogue holds the general text itself.
  EXPECT_EQ(CatalogueText(0x10FF), "Unprintable error");
  EXPECT_EQ(CatalogueText(kBreakKey), "*Break*");
  EXPECT_EQ(CatalogueText(kKeyPromptKey), kPrompt);
  EXPECT_EQ(CatalogueText(kVersionKey), "Requires DOS 2.10 or later");
  EXPECT_EQ(CatalogueText(0x1001), "");
}

TEST(DeviceFailureRule, KindsGiveTheirNumbers) {
  EXPECT_EQ(DeviceFailureError(DeviceFailure::NotReady), 71);
  static_assert(DeviceFailureError(DeviceFailure::Other) == 57);  // an I/O error (EIO)
}

}  // namespace
}  // namespace z27
