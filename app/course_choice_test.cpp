// The choice of a course, in the whole program in memory: the answers that choose a
// course, those that show the menu again, and what the screen shows meanwhile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc_keys.h"
#include "tests/support/flow_fixtures.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/scripted_program.h"

namespace z27 {
namespace {

// --- Redirected standard input and output -----------------------------------------------

TEST(CourseChoice, ValidAnswersActivateTheirCourseAndStartTheGame) {
  // Rounding goes to the even number at a half: 2.5 gives 2 and so B, 3.5 gives 4 and so D, while
  // 2.6 gives 3. A line may end with LF, CR LF or CR alone.
  struct Case {
    std::string input;
    std::string chosen;
  } cases[] = {
      {"3\n", "C"},   {"  2  \n", "B"}, {"2.6\n", "C"}, {"2.5\n", "B"},
      {"3.5\n", "D"}, {"&H4\n", "D"},   {"5\r\n", "E"}, {"1\r", "A"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files = Directory(kFiveCourses);
    ScriptedProgram program(files, Standard::Redirected, c.input);
    EXPECT_EQ(program.Run(), 0) << c.input;
    // The whole list is compared, so a rename beyond the activation itself would fail here as
    // well.
    EXPECT_EQ(files.renames, Names{c.chosen + ".Z20>" + c.chosen + ".Z27"}) << c.input;
    EXPECT_EQ(program.processes.started, Names{"/C GOLF"}) << c.input;
    EXPECT_EQ(Count(program.Output(), kTitle), 1) << c.input;
  }
}

// 0 and 6 lie just outside the range 1 to 5 and must fail the bounds check in ChooseCourse; 40000
// is a readable number but exceeds 32767, the largest int16_t.
TEST(CourseChoice, InvalidAnswersShowTheMenuAgainAndRenameNothing) {
  for (std::string answer : {"0", "-2", "abc", "6", "40000", "1E400", "2.5%", "&H10000"}) {
    MemoryFileSystem files = Directory(kFiveCourses);
    ScriptedProgram program(files, Standard::Redirected, answer + "\n");
    // The exit code is 0 even though the input runs out, so the message checked below is what
    // shows how the run ended.
    EXPECT_EQ(program.Run(), 0) << answer;
    const std::string& out = program.Output();
    // The menu, the prompt and the answer, then the menu again and the prompt below it;
    // the input ends there.
    size_t answered = out.find(kPrompt + answer + "\n");
    ASSERT_NE(answered, std::string::npos) << answer;
    // The first menu lies before the answer and is cut off by substr, which leaves exactly the one
    // drawn again.
    EXPECT_EQ(Count(out.substr(answered), kTitle), 1) << answer;
    EXPECT_NE(out.find("\n" + kPrompt + "\nInput past end of file in module Z27"),
              std::string::npos)
        << answer;
    EXPECT_TRUE(files.renames.empty()) << answer;
    EXPECT_TRUE(program.processes.started.empty()) << answer;
  }
}

TEST(CourseChoice, EmptyAnswersAskAgainWithoutTheMenu) {
  MemoryFileSystem files = Directory(kFiveCourses);
  // The line of three blanks must reach ChooseCourse as an empty string, since its inner loop
  // repeats the prompt for nothing else. Two empty answers and the 2 make three prompts under one
  // menu.
  ScriptedProgram program(files, Standard::Redirected, "\n   \n2\n");
  EXPECT_EQ(program.Run(), 0);
  EXPECT_EQ(Count(program.Output(), kTitle), 1);
  EXPECT_EQ(Count(program.Output(), kPrompt), 3);
  EXPECT_EQ(Active(files), Names{"B.Z27"});
}

TEST(CourseChoice, TwoItemsAreRefusedWithRedoFromStart) {
  MemoryFileSystem files = Directory(kFiveCourses);
  ScriptedProgram program(files, Standard::Redirected, "1,2\n3\n");
  EXPECT_EQ(program.Run(), 0);
  // The two prompts stand in one unbroken text with no menu between them: the answer input refuses
  // the line and asks again itself, before ChooseCourse gets an answer.
  EXPECT_NE(program.Output().find(kPrompt + "1,2\n\nRedo from start\n" + kPrompt + "3\n"),
            std::string::npos);
  EXPECT_EQ(Active(files), Names{"C.Z27"});
}

// --- Standard input and output on the console --------------------------------------------

TEST(CourseChoiceOnTheScreen, AnInvalidAnswerDrawsTheMenuAgainWithThePromptBelow) {
  MemoryFileSystem files = Directory(kFiveCourses);
  ScriptedProgram program(files, Standard::Console);
  program.Type("abc");
  EXPECT_EQ(program.Run(), std::nullopt);  // waiting for the next answer
  EXPECT_NE(program.Row(3).find(kTitle), std::string::npos);
  // Five courses fill one row of cells, row 5; row 6 is the empty line and the prompt follows on
  // row 7. Row drops trailing blanks, so the prompt is compared without its last character.
  EXPECT_EQ(program.Row(7), kPrompt.substr(0, kPrompt.size() - 1));
  EXPECT_EQ(program.Row(8), "");
  EXPECT_TRUE(files.renames.empty());
}

TEST(CourseChoiceOnTheScreen, EnterAloneWritesThePromptAgainOnTheSameRow) {
  MemoryFileSystem files = Directory(kFiveCourses);
  ScriptedProgram program(files, Standard::Console);
  program.Type("");
  program.Type("");
  EXPECT_EQ(program.Run(), std::nullopt);
  // ChooseCourse moves back to the remembered row before each prompt. Without that, the two empty
  // answers would push the prompt further down.
  EXPECT_EQ(program.Row(7), kPrompt.substr(0, kPrompt.size() - 1));
  EXPECT_EQ(program.Row(8), "");
}

TEST(CourseChoiceOnTheScreen, TwoItemsGiveRedoFromStartBelowAnEmptyRow) {
  MemoryFileSystem files = Directory(kFiveCourses);
  ScriptedProgram program(files, Standard::Console);
  program.Type("1,2");
  EXPECT_EQ(program.Run(), std::nullopt);  // waiting for the next answer
  EXPECT_EQ(program.Row(7), kPrompt + "1,2");
  EXPECT_EQ(program.Row(8), "");
  EXPECT_EQ(program.Row(9), "Redo from start");
  // The prompt is repeated at the cursor, on row 10, and not on row 7, because the inner loop of
  // ChooseCourse has not come round again.
  EXPECT_EQ(program.Row(10), kPrompt.substr(0, kPrompt.size() - 1));
  EXPECT_TRUE(files.renames.empty());
}

TEST(CourseChoiceOnTheScreen, TheBreakKeyStopsTheRunBeforeAnythingIsActivated) {
  MemoryFileSystem files = Directory({"GOLF", "A.Z27", "B.Z20"});
  ScriptedProgram program(files, Standard::Console);
  // The 2 would choose B, but no Enter follows it, so the break comes while the answer is still
  // being typed.
  program.Press({PcKey{'2', 0}, key::kCtrlC});
  program.Press({PcKey{'x', scan::Letter('X')}});  // the key after the key prompt
  EXPECT_EQ(program.Run(), 0);
  EXPECT_EQ(program.Row(7), kPrompt + "2*Break*");
  EXPECT_EQ(program.Row(8), "Hit any key to return to system");
  EXPECT_EQ(files.renames, Names{"A.Z27>A.Z20"});  // the scan's, and no activation
  EXPECT_TRUE(program.processes.started.empty());
}

}  // namespace
}  // namespace z27
