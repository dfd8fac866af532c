// Tests of the game check and the scan of the courses over an in-memory directory.
#include "app/course_scan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "services/console/text_console.h"
#include "services/errors/run_time_error.h"
#include "services/files/directory_search.h"
#include "services/files/file_renamer.h"
#include "services/system/program_end.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/screen_dump.h"
#include "tests/support/test_services.h"

namespace z27 {
namespace {

using Names = std::vector<std::string>;

// Gives each test an empty directory in memory and the services that work on it. The order of the
// members matters: services is built from files, and console refers into services, so each must be
// declared after the one it needs.
class ScanTest : public ::testing::Test {
 protected:
  // Prepares the screen as CourseSelection::Run does before the scan, so that messages start on
  // row 1.
  void SetUp() override {
    console.HideKeyLine();
    console.ClearScreen();
  }

  std::string Row(int row) const { return ScreenRow(console.screen(), row); }

  // Row returns all 80 columns, blanks included, so expected text is filled up to that width. The
  // text must not be longer than 80, or the subtraction wraps round.
  static std::string Line(const std::string& text) {
    return text + std::string(80 - text.size(), ' ');
  }

  // Runs a step; tells how it ended: "returned", "ended" (the step found that the run
  // ends: no game, no courses), or the number of its run-time error. The course table
  // that a scan gives is kept in `table`.
  template <typename Step>
  std::string Outcome(Step step) {
    try {
      using Result = decltype(step());
      // The result type of the step selects how its end is read: false or an empty optional means
      // "ended", and a step that returns nothing can only return or throw.
      if constexpr (std::is_same_v<Result, bool>) {
        return step() ? "returned" : "ended";
      } else if constexpr (std::is_same_v<Result, std::optional<CourseTable>>) {
        std::optional<CourseTable> scanned = step();
        if (!scanned) return "ended";
        // Kept only when the scan succeeds; after any other end the table still holds what it held
        // before.
        table = *scanned;
      } else {
        step();
      }
    } catch (const RunTimeFailure& failure) {
      return std::to_string(failure.number);
    }
    return "returned";
  }

  // Leaves out the unused slot 0 and everything past courseCount, where old names may remain.
  Names Slots() const {
    return Names(table.slots.begin() + 1, table.slots.begin() + 1 + table.courseCount);
  }

  CourseTable table;
  MemoryFileSystem files;
  TestServices services{files};
  TextConsole& console = services.console;
};

TEST_F(ScanTest, TheGameUnderAnyExtensionPassesTheCheckSilently) {
  for (const char* game : {"GOLF.BAT", "GOLF.EXE", "GOLF", "golf.com"}) {
    // The previous game must go, or it would let the next name pass without being tested.
    files.entries.clear();
    files.Add("ABC.Z20").Add(game);
    EXPECT_EQ(Outcome([&] { return CheckGamePresent(services.search, console); }), "returned")
        << game;
  }
  EXPECT_EQ(Row(1), Line(""));
  EXPECT_EQ(console.Position().row, 1);
  EXPECT_EQ(console.Position().column, 1);
}

TEST_F(ScanTest, WithoutTheGameTheMessageStandsOnRowsOneToFourAndTheRunEnds) {
  // Neither a directory called GOLF nor a file whose base merely begins with GOLF counts as the
  // game.
  files.Add("GOLF", EntryKind::Directory).Add("ABC.Z27").Add("GOLFER.EXE");
  EXPECT_EQ(Outcome([&] { return CheckGamePresent(services.search, console); }), "ended");
  EXPECT_EQ(Row(1), Line(""));
  EXPECT_EQ(Row(2), Line("No GOLF.EXE file was found, this program must be run in"));
  EXPECT_EQ(Row(3), Line("the directory that contains GOLF.EXE and the courses."));
  EXPECT_EQ(Row(4), Line(""));
  EXPECT_EQ(console.Position().row, 5);
  EXPECT_EQ(console.Position().column, 1);
  EXPECT_TRUE(files.renames.empty());
}

TEST_F(ScanTest, WithoutCoursesTheMessageStandsOnRowsOneAndTwoAndNothingIsRenamed) {
  // The directory has a matching name but is no ordinary file, and .Z30 does not fit the pattern
  // *.Z2?, so the search finds nothing.
  files.Add("GOLF.EXE").Add("K.Z20", EntryKind::Directory).Add("ABC.Z30");
  EXPECT_EQ(Outcome([&] { return ScanCourses(services.search, services.renamer, console); }),
            "ended");
  EXPECT_EQ(Row(1), Line("No ZAVO-27 courses were found, this program must be run in"));
  EXPECT_EQ(Row(2), Line("the directory that contains the .Z20 or Z27 courses."));
  EXPECT_EQ(console.Position().row, 3);
  EXPECT_EQ(console.Position().column, 1);
  EXPECT_TRUE(files.renames.empty());
}

TEST_F(ScanTest, TheCollectionKeepsDirectoryOrderAndEndsWithOneEmptyLine) {
  // A.Z2 belongs to the courses because the ? at the end of the pattern also matches no character.
  // Its name stays unpadded, as padding is left to NormaliseCourseNames.
  files.Add("BB.Z20").Add("GOLF.EXE").Add("A.Z2");
  EXPECT_EQ(Outcome([&] { return CollectCourseNames(services.search, console); }), "returned");
  EXPECT_EQ(Slots(), (Names{"BB.Z20", "A.Z2"}));
  EXPECT_EQ(console.Position().row, 2);
  EXPECT_EQ(Row(1), Line(""));
}

TEST_F(ScanTest, OneCourse) {
  files.Add("ABC.Z27");
  EXPECT_EQ(Outcome([&] { return ScanCourses(services.search, services.renamer, console); }),
            "returned");
  EXPECT_EQ(table.courseCount, 1);
  EXPECT_EQ(Slots(), Names{"ABC     .Z20"});
  EXPECT_EQ(files.Names(), Names{"ABC.Z20"});
}

TEST_F(ScanTest, TheScanPadsDeactivatesAndSorts) {
  files.Add("B.Z20").Add("A1.Z27").Add("A.Z21").Add("AB.Z2").Add("ABCDEFGH.Z27").Add("GOLF.EXE");
  files.Add("x.z27");
  EXPECT_EQ(Outcome([&] { return ScanCourses(services.search, services.renamer, console); }),
            "returned");
  // The blank that pads A is lower than the 1 of A1, so A comes first. The name x.z27 is delivered
  // in capitals and is listed as X.
  EXPECT_EQ(Slots(), (Names{"A       .Z21", "A1      .Z20", "AB      .Z2", "ABCDEFGH.Z20",
                            "B       .Z20", "X       .Z20"}));
  EXPECT_EQ(files.Names(),
            (Names{"B.Z20", "A1.Z20", "A.Z21", "AB.Z2", "ABCDEFGH.Z20", "GOLF.EXE", "X.Z20"}));
  // The renames follow directory order, because the active courses are made inactive before the
  // table is sorted.
  EXPECT_EQ(files.renames, (Names{"A1.Z27>A1.Z20", "ABCDEFGH.Z27>ABCDEFGH.Z20", "x.z27>X.Z20"}));
}

TEST_F(ScanTest, PaddedNames) {
  // A full base of 8 characters gets no blanks, and an extension is cut after three: .Z2345
  // becomes .Z23.
  const std::pair<const char*, const char*> cases[] = {
      {"ABC.Z20", "ABC     .Z20"},
      {"ABCDEFGH.Z21", "ABCDEFGH.Z21"},
      {"X.Z2", "X       .Z2"},
      {"A.Z2345", "A       .Z23"},
  };
  for (const auto& [name, padded] : cases) EXPECT_EQ(PaddedCourseName(name), padded);
}

TEST_F(ScanTest, SortOrdersByBytesOfThePaddedNames) {
  // Names with the same base have equal high keys, so the low keys decide; .Z2 comes before .Z20
  // because a zero byte fills its end. Codes from 80h up come last only because the bytes are
  // taken as unsigned.
  const std::pair<Names, Names> cases[] = {
      {{"B       .Z20", "A1      .Z20", "A       .Z20", "AB      .Z20"},
       {"A       .Z20", "A1      .Z20", "AB      .Z20", "B       .Z20"}},
      {{"A       .Z21", "A       .Z2", "A       .Z20"},
       {"A       .Z2", "A       .Z20", "A       .Z21"}},
      {{"~       .Z20", "_       .Z20", "0       .Z20", "{       .Z20"},
       {"0       .Z20", "_       .Z20", "{       .Z20", "~       .Z20"}},
      {{"A       .Z20"}, {"A       .Z20"}},
      // Codes from 80h up after the ASCII ones.
      {{"\x81      .Z20", "~       .Z20", "\xe9       .Z20"},
       {"~       .Z20", "\x81      .Z20", "\xe9       .Z20"}},
      {{"C       .Z20", "B       .Z20", "A       .Z20", "B       .Z20"},
       {"A       .Z20", "B       .Z20", "B       .Z20", "C       .Z20"}},
  };
  for (const auto& [before, after] : cases) {
    table.courseCount = static_cast<int16_t>(before.size());
    // A shorter case leaves names of a longer one behind its own, so the sort must keep within
    // courseCount.
    std::copy(before.begin(), before.end(), table.slots.begin() + 1);
    SortCourseNames(table);
    EXPECT_EQ(Slots(), after);
  }
}

TEST_F(ScanTest, ARefusedDeactivationStopsTheRunAndWhatWasRenamedStaysRenamed) {
  // ABC.Z27 cannot take the name ABC.Z20, which exists. AAA has been renamed by then and is not
  // put back, and ZZZ is never reached.
  files.Add("AAA.Z27").Add("ABC.Z27").Add("ABC.Z20").Add("ZZZ.Z27");
  EXPECT_EQ(Outcome([&] { return ScanCourses(services.search, services.renamer, console); }), "58");
  EXPECT_EQ(files.Names(), (Names{"AAA.Z20", "ABC.Z27", "ABC.Z20", "ZZZ.Z27"}));
}

TEST_F(ScanTest, ACourseRemovedBeforeItsRenameIsFileNotFound) {
  files.Add("AAA.Z27").Add("ABC.Z27");
  // Collecting and renaming run as separate steps here, so that the file can vanish between them.
  EXPECT_EQ(Outcome([&] { return CollectCourseNames(services.search, console); }), "returned");
  files.entries.pop_back();  // another process removes ABC.Z27
  EXPECT_EQ(Outcome([&] { NormaliseCourseNames(table, services.renamer); }), "53");
  EXPECT_EQ(files.Names(), Names{"AAA.Z20"});
}

TEST_F(ScanTest, AnActiveTwinStopsTheRunAndNothingIsRenamedOverAnything) {
  // In the first case the search gives ABC.Z27 once and its rename succeeds. Deactivate then still
  // finds abc.z27 under that name, and the second rename fails with 58 because ABC.Z20 is taken.
  // The second case shows that the exact spelling is renamed first even when its twin comes
  // earlier; in the third neither is exact, and the first in the directory goes.
  const Names cases[][2] = {
      {{"ABC.Z27", "abc.z27"}, {"ABC.Z20", "abc.z27"}},
      {{"abc.z27", "ABC.Z27"}, {"abc.z27", "ABC.Z20"}},
      {{"AAA.Z20", "Abc.Z27", "abc.Z27", "ZZZ.Z27"}, {"AAA.Z20", "ABC.Z20", "abc.Z27", "ZZZ.Z27"}},
  };
  for (const auto& [before, after] : cases) {
    MemoryFileSystem twins;
    for (const std::string& name : before) twins.Add(name);
    TestServices twinServices(twins);
    EXPECT_EQ(Outcome([&] {
                return ScanCourses(twinServices.search, twinServices.renamer, twinServices.console);
              }),
              "58")
        << before[0];
    EXPECT_EQ(twins.Names(), after) << before[0];
  }
}

TEST_F(ScanTest, InactiveTwinsAndADirectoryTwinLeaveTheScanAsItWas) {
  // The directory abc.z27 is left over after the rename, but OrdinaryFileExists does not count it,
  // so the loop in Deactivate ends. The two spellings of DEF.Z20 fill a single slot.
  files.Add("ABC.Z27").Add("abc.z27", EntryKind::Directory).Add("DEF.Z20").Add("def.z20");
  EXPECT_EQ(Outcome([&] { return ScanCourses(services.search, services.renamer, console); }),
            "returned");
  EXPECT_EQ(files.Names(), (Names{"ABC.Z20", "abc.z27", "DEF.Z20", "def.z20"}));
  EXPECT_EQ(Slots(), (Names{"ABC     .Z20", "DEF     .Z20"}));
}

TEST_F(ScanTest, ADeviceFailureDuringTheCollectionEndsTheRun) {
  files.Add("AAA.Z27").Add("ABC.Z27");
  files.ioErrorAfter = 1;
  EXPECT_EQ(Outcome([&] { return ScanCourses(services.search, services.renamer, console); }), "57");
  // Renaming starts only after the search has finished, so a failure during the search leaves
  // every course as it was.
  EXPECT_TRUE(files.renames.empty());
}

TEST_F(ScanTest, AtMostAHundredCoursesAreListedButNoSurplusCourseStaysActive) {
  // The names run down from C999 to C895, against the sorted order, and each even n is active: 50
  // of the listed hundred and 2 of the five surplus courses, 52 renames in all.
  for (int n = 1; n <= 105; ++n) {
    std::string base = "C" + std::to_string(1000 - n);
    files.Add(base + (n % 2 == 0 ? ".Z27" : ".Z20"));
  }
  EXPECT_EQ(Outcome([&] { return ScanCourses(services.search, services.renamer, console); }),
            "returned");
  EXPECT_EQ(table.courseCount, 100);
  for (const std::string& name : files.Names()) EXPECT_EQ(name.substr(5), "Z20") << name;
  // The listed ones are the first hundred in directory order, sorted.
  Names expected;
  // Counting down from 100 gives C900 to C999 in rising order, as the sort must leave them.
  for (int n = 100; n >= 1; --n)
    expected.push_back(PaddedCourseName("C" + std::to_string(1000 - n) + ".Z20"));
  EXPECT_EQ(Slots(), expected);
  // The listed courses were renamed first, then the surplus, in directory order.
  ASSERT_EQ(files.renames.size(), 52u);
  // Index 49 is the last listed active course, n = 100; the surplus ones, n = 102 and n = 104,
  // come directly after it.
  EXPECT_EQ(files.renames[49], "C900.Z27>C900.Z20");
  EXPECT_EQ(files.renames[50], "C898.Z27>C898.Z20");
  EXPECT_EQ(files.renames[51], "C896.Z27>C896.Z20");
}

TEST_F(ScanTest, ASurplusCourseThatCannotBeDeactivatedStopsTheRunAfterTheListedOnes) {
  // A hundred inactive courses fill the slots, so A and S are surplus although A would sort before
  // them all.
  for (int n = 1; n <= 100; ++n) files.Add("C" + std::to_string(n) + ".Z20");
  files.Add("A.Z27").Add("S.Z27").Add("S.Z20");
  EXPECT_EQ(Outcome([&] { return ScanCourses(services.search, services.renamer, console); }), "58");
  // A.Z27 comes before S.Z27 in the directory and is renamed; the refused rename of S.Z27 does not
  // appear in the list.
  EXPECT_EQ(files.renames, (Names{"A.Z27>A.Z20"}));
  EXPECT_EQ(files.entries[101].name, "S.Z27");
}

TEST_F(ScanTest, ACourseCountBeyondTheIntegerRangeStillListsAHundred) {
  // 33000 exceeds 32767, so the count is kept in an int and limited to 100 before it is narrowed
  // to int16_t.
  for (int n = 0; n < 33000; ++n) files.Add("C" + std::to_string(n) + ".Z20");
  EXPECT_EQ(Outcome([&] { return CollectCourseNames(services.search, console); }), "returned");
  EXPECT_EQ(table.courseCount, 100);
}

}  // namespace
}  // namespace z27
