/*
 * Checks DirectorySearch against a MemoryFileSystem, whose fields set what the search meets (entry
 * kinds left untold, a failing open, read or look at an entry) and whose counters show how much it
 * asked for. Each test fills the directory, binds a search to it by reference and then judges
 * statuses, names handed out or the counters. Deliveries drains a whole search into a list, while
 * FailureOf turns the exception of a device failure into a value to compare. The parameterized
 * tests repeat a case with entry kinds told and untold, or with the directory changed between two
 * searches.
 */
#include "services/files/directory_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/errors/run_time_error.h"
#include "tests/support/memory_file_system.h"

namespace z27 {
namespace {

// Its 11-place form is eight "?" and then "Z2?". A "?" also matches the blank that fills a short
// part, so "X.Z2" matches as well as "ABC.Z27".
const std::string kCourses = "*.Z2?";
const std::string kGame = "GOLF.*";
// With mask 0 an entry is admitted when it has none of the bits 2, 4 and 16.
constexpr uint8_t kOrdinary = 0;

// Copies the name, because GetEntryName gives a view of a string that the next entry found
// overwrites.
std::string Found(DirectorySearch& search) { return std::string(search.GetEntryName()); }

// Every name the search delivers for the pattern, then the status that ended it.
std::vector<std::string> Deliveries(DirectorySearch& search, const std::string& pattern,
                                    uint8_t mask = kOrdinary, int16_t* last = nullptr) {
  std::vector<std::string> names;
  // When the first call already gives a status other than 0, the loop is skipped: the list stays
  // empty and that status is the one reported.
  int16_t status = search.FindFirstEntry(pattern, mask);
  while (status == 0) {
    names.push_back(Found(search));
    status = search.FindNextEntry();
  }
  if (last) *last = status;
  return names;
}

TEST(DirectorySearch, DeliversOrdinaryCourseFilesInDirectoryOrderThenNoMoreFiles) {
  MemoryFileSystem files;
  files.Add("ABC.Z27").Add("X.Z2").Add("DEF.Z21").Add("GHI.Z30");
  files.Add("K.Z20", EntryKind::Directory).Add(".H.Z20").Add("GOLF.EXE");
  DirectorySearch search(files);
  int16_t last = 0;
  EXPECT_EQ(Deliveries(search, kCourses, kOrdinary, &last),
            (std::vector<std::string>{"ABC.Z27", "X.Z2", "DEF.Z21"}));
  // The end after a delivery is 18; 2 is kept for a first call that finds nothing.
  EXPECT_EQ(last, 18);
}

TEST(DirectorySearch, MatchesByTheElevenPlaceForm) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"GOLF.*", "GOLF.EXE", true},
      {"GOLF.*", "GOLF.BAT", true},
      {"GOLF.*", "GOLF", true},
      {"GOLF.*", "GOLFER.EXE", false},
      {"GOLF.*", "GOL.EXE", false},
      {"*.Z2?", "ABC.Z27", true},
      {"*.Z2?", "X.Z2", true},
      {"*.Z2?", "ABC.Z21", true},
      {"*.Z2?", "ABC.Z3", false},
      {"*.Z2?", "ABC.Z30", false},
      {"*.Z2?", "ABC", false},
      {"*", "GOLF", true},
      {"*", "GOLF.EXE", false},
      {"*.*", "ANY.ONE", true},
      {"A?C.*", "AC.X", false},
      {"AB?.*", "AB.X", true},
      {"GOLF*X.*", "GOLFABC.EXE", true},
      {"GOLFABCDEFG.*", "GOLFABCD.EXE", true},
      {"golf.*", "GOLF.EXE", true},
      {"*.z2?", "abc.z20", true},
      {"GOLF", "GOLF", true},
      {"GOLF.", "GOLF", true},
      {"GOLF.EXE", "GOLF.EXEC", false},
      {"?????????.Z20", "ABCDEFGH.Z20", true},
  };
  for (const Case& c : cases) {
    // A directory of one name makes the status speak for this pair alone.
    MemoryFileSystem files;
    files.Add(c.name);
    DirectorySearch search(files);
    int16_t status = search.FindFirstEntry(c.pattern, kOrdinary);
    EXPECT_EQ(status == 0, c.matches) << c.pattern << " against " << c.name;
  }
}

TEST(DirectorySearch, OnlyEightThreeNamesAreDeliveredAndInUpperCase) {
  struct Case {
    const char* name;
    const char* delivered;  // nullptr: passed over
  };
  // A name is refused when it is longer than 12 characters, overfills a part, has a second dot, or
  // holds a byte outside the 8.3 set. "ABCDEFGHI.Z20" has 13 characters and falls to the first
  // check; "A.Z200" has 6 and falls when its fourth extension character finds no place left.
  const Case cases[] = {
      {"ABC.Z20", "ABC.Z20"},
      {"abc.z20", "ABC.Z20"},
      {"AbC.z2", "ABC.Z2"},
      {"ABCDEFGH.Z20", "ABCDEFGH.Z20"},
      {"ABCDEFGHI.Z20", nullptr},
      {"A.Z200", nullptr},
      {"A B.Z20", nullptr},
      {"AB .Z20", nullptr},
      {"A.B.Z20", nullptr},
      {".Z20", nullptr},
      {"a+b.z20", nullptr},
      {"\xC4"
       "BC.Z20",
       nullptr},
      {"A~1.Z20", "A~1.Z20"},
      {"{X}.Z27", "{X}.Z27"},
      {"!#$%&'()-@.Z2^", nullptr},
      {"!#$%&'().-@", "!#$%&'().-@"},
      {"^_`.Z2~", "^_`.Z2~"},
      {"A*.Z20", nullptr},
      {"A\\B.Z20", nullptr},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files;
    files.Add(c.name);
    DirectorySearch search(files);
    std::vector<std::string> expected;
    if (c.delivered) expected.push_back(c.delivered);
    // The pattern is cut at its NUL and becomes eleven "?", which match every form, so the outcome
    // depends on whether the name has a form.
    EXPECT_EQ(Deliveries(search, std::string("*.*") + '\0'), expected) << c.name;
  }
}

TEST(DirectorySearch, ASecondEntryWithTheSameUpperCaseNameIsPassedOver) {
  MemoryFileSystem files;
  files.Add("abc.z20").Add("ABC.Z20").Add("Abc.Z20").Add("DEF.Z20");
  // With kinds untold, each entry that gets as far as its admission costs one request for details,
  // which makes the count below meaningful.
  files.hintsUnknown = true;
  DirectorySearch search(files);
  EXPECT_EQ(Deliveries(search, kCourses), (std::vector<std::string>{"ABC.Z20", "DEF.Z20"}));
  // Only the first was examined: the duplicates are passed over before any details.
  EXPECT_EQ(files.detailsAsked, 2);
}

// A name joins the delivered set only once its entry is admitted. The directory abc.z20 is refused
// under mask 0 before that, so the file ABC.Z20 is still new.
TEST(DirectorySearch, AnEntryNotDeliveredDoesNotHideALaterOneOfTheSameName) {
  MemoryFileSystem files;
  files.Add("abc.z20", EntryKind::Directory).Add("ABC.Z20");
  DirectorySearch search(files);
  EXPECT_EQ(Deliveries(search, kCourses), (std::vector<std::string>{"ABC.Z20"}));
}

// The parameter is the value given to hintsUnknown: true means that the directory does not tell
// the kinds and the search must ask for details.
class KindsTold : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(DirectorySearch, KindsTold, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& kinds) {
                           return kinds.param ? "Unknown" : "Told";
                         });

TEST_P(KindsTold, EntryKindsAndMasks) {
  struct Case {
    EntryKind kind;
    uint8_t mask;
    bool delivered;
  };
  // The mask permits bits and does not demand them: a regular file passes under mask 16. A
  // directory under mask 4 fails, because its bit 16 is not in the mask.
  const Case cases[] = {
      {EntryKind::RegularFile, 0, true},  {EntryKind::LinkToRegularFile, 0, true},
      {EntryKind::Directory, 0, false},   {EntryKind::Directory, 16, true},
      {EntryKind::Other, 0, false},       {EntryKind::Other, 4, true},
      {EntryKind::Dangling, 0, false},    {EntryKind::Dangling, 4, true},
      {EntryKind::RegularFile, 16, true}, {EntryKind::Directory, 4, false},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files;
    files.Add("GOLF.EXE", c.kind);
    files.hintsUnknown = GetParam();
    DirectorySearch search(files);
    int16_t status = search.FindFirstEntry(kGame, c.mask);
    EXPECT_EQ(status, c.delivered ? 0 : 2) << static_cast<int>(c.kind) << " mask " << c.mask;
  }
}

// Where an attribute is kept, it decides in place of the kind. For 0x16 with mask 6, bit 16 is
// left over and the entry is refused; 0x21 has none of the deciding bits and passes under mask 0.
TEST(DirectorySearch, TheSystemsOwnAttributeBitsDecideWhereItKeepsThem) {
  struct Case {
    uint8_t kept;
    uint8_t mask;
    bool delivered;
  };
  // Read-only (1) and archive (32) decide nothing.
  const Case cases[] = {
      {0x00, 0, true},  {0x02, 0, false}, {0x02, 2, true}, {0x04, 0, false}, {0x04, 4, true},
      {0x10, 16, true}, {0x16, 6, false}, {0x06, 6, true}, {0x21, 0, true},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files;
    EntryDetails details;
    details.kind = c.kept & 0x10 ? EntryKind::Directory : EntryKind::RegularFile;
    details.attribute = c.kept;
    files.Add("GOLF.EXE", details);
    // The attribute comes with the details, and the search asks for those only when the hint does
    // not settle the kind.
    files.hintsUnknown = true;
    DirectorySearch search(files);
    int16_t status = search.FindFirstEntry(kGame, c.mask);
    EXPECT_EQ(status, c.delivered ? 0 : 2) << "kept " << int{c.kept} << " mask " << c.mask;
  }
}

TEST(DirectorySearch, GameCheckFailsWithOnlyADirectoryNamedGolf) {
  MemoryFileSystem files;
  files.Add("GOLF", EntryKind::Directory).Add("ABC.Z20");
  DirectorySearch search(files);
  int16_t status = search.FindFirstEntry(kGame, kOrdinary);
  EXPECT_NE(status, 0);
}

TEST(DirectorySearch, StatusesWithoutAMatch) {
  MemoryFileSystem files;
  files.Add("ABC.Z20");
  DirectorySearch search(files);
  // No stream is open yet, and FindNextEntry answers 18 without touching the directory.
  int16_t status = search.FindNextEntry();
  EXPECT_EQ(status, 18) << "no search started";
  status = search.FindFirstEntry(kGame, kOrdinary);
  EXPECT_EQ(status, 2) << "no entry matches";
  status = search.FindFirstEntry(kCourses, kOrdinary);
  EXPECT_EQ(status, 0);
  status = search.FindNextEntry();
  EXPECT_EQ(status, 18);
  // Reaching the end released the stream, so this call takes the same path as one made before any
  // search.
  status = search.FindNextEntry();
  EXPECT_EQ(status, 18) << "the search is over";
}

// The empty pattern returns before the search in progress, its pattern and its mask are touched,
// which is why B.Z20 still follows A.Z20 from the same pass.
TEST(DirectorySearch, AnEmptyPatternAsksNothingAndLeavesTheSearchInProgress) {
  MemoryFileSystem files;
  files.Add("A.Z20").Add("B.Z20");
  DirectorySearch search(files);
  int16_t status = search.FindFirstEntry(kCourses, kOrdinary);
  ASSERT_EQ(status, 0);
  status = search.FindFirstEntry(std::string(), kOrdinary);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(files.opened, 1);
  EXPECT_EQ(Found(search), "A.Z20");
  status = search.FindNextEntry();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Found(search), "B.Z20");
}

TEST(DirectorySearch, APatternWithoutNulEndsAtItsLengthAndOneWithANulAtIt) {
  MemoryFileSystem files;
  files.Add("GOLF.EXE");
  DirectorySearch search(files);
  int16_t status = search.FindFirstEntry("GOLF.*", kOrdinary);
  EXPECT_EQ(status, 0);
  // Appending to a std::string keeps the NUL inside the counted length: the search receives 10
  // characters and uses the first 6.
  status = search.FindFirstEntry(std::string("GOLF.*") + '\0' + "XYZ", kOrdinary);
  EXPECT_EQ(status, 0);
}

TEST(DirectorySearch, ANewSearchAbandonsTheOneInProgress) {
  MemoryFileSystem files;
  files.Add("A.Z20").Add("B.Z20").Add("GOLF.EXE");
  DirectorySearch search(files);
  int16_t status = search.FindFirstEntry(kGame, kOrdinary);
  ASSERT_EQ(status, 0);
  // Both courses stand before GOLF.EXE, where the first search stopped; going on with its pass
  // would find neither.
  EXPECT_EQ(Deliveries(search, kCourses), (std::vector<std::string>{"A.Z20", "B.Z20"}));
}

// The course search after the game check, in a directory of courses, other files and
// the game in the middle; `change` acts on the directory between the two searches.
struct AfterGameCheck {
  // Becomes the suffix of the test's name, so it must hold only characters that GoogleTest accepts
  // there.
  const char* name;
  // A plain function pointer, so the lambdas given for it cannot capture anything.
  void (*change)(MemoryFileSystem&);
  std::vector<std::string> courses;
};

class CourseSearchAfterGameCheck : public ::testing::TestWithParam<AfterGameCheck> {};

// The first search stops at GOLF.EXE with its stream still open. The second must open a new pass,
// or it would miss the courses listed earlier and could miss the change. A.Z27 is expected once,
// as a.z27 is delivered first under the same upper-case name.
TEST_P(CourseSearchAfterGameCheck, DeliversWhatAFreshPassDelivers) {
  MemoryFileSystem files;
  files.Add("B.Z20").Add("notes.txt").Add("a.z27").Add("F1.DAT").Add("GOLF.EXE");
  files.Add("C.Z20").Add("A.Z27").Add("D.Z2");
  DirectorySearch search(files);
  int16_t status = search.FindFirstEntry(kGame, kOrdinary);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(Found(search), "GOLF.EXE");
  GetParam().change(files);
  EXPECT_EQ(Deliveries(search, kCourses), GetParam().courses);
}

INSTANTIATE_TEST_SUITE_P(
    DirectorySearch, CourseSearchAfterGameCheck,
    ::testing::Values(
        AfterGameCheck{"Unchanged", [](MemoryFileSystem&) {}, {"B.Z20", "A.Z27", "C.Z20", "D.Z2"}},
        AfterGameCheck{"Renamed",
                       [](MemoryFileSystem& f) { f.RenameNoReplace("B.Z20", "E.Z20"); },
                       {"E.Z20", "A.Z27", "C.Z20", "D.Z2"}},
        AfterGameCheck{"Added",
                       [](MemoryFileSystem& f) { f.Add("X.Z21"); },
                       {"B.Z20", "A.Z27", "C.Z20", "D.Z2", "X.Z21"}}),
    [](const auto& each) { return std::string(each.param.name); });

// The set of delivered names must be emptied too: A.Z20 and B.Z20 were handed out by the first
// search and would otherwise be passed over in the second.
TEST(DirectorySearch, ANewSearchAfterOneGoneOnDeliversFromTheStart) {
  MemoryFileSystem files;
  files.Add("A.Z20").Add("GOLF.EXE").Add("B.Z20").Add("C.Z20");
  DirectorySearch search(files);
  search.FindFirstEntry(kCourses, kOrdinary);
  search.FindNextEntry();
  ASSERT_EQ(Found(search), "B.Z20");
  EXPECT_EQ(Deliveries(search, std::string("*.*") + '\0'),
            (std::vector<std::string>{"A.Z20", "GOLF.EXE", "B.Z20", "C.Z20"}));
  EXPECT_EQ(files.opened, 2);
}

TEST_P(KindsTold, TheGameCheckStopsAtItsFirstMatch) {
  MemoryFileSystem files;
  files.Add("GOLF.EXE");
  for (int i = 0; i < 50; ++i) files.Add("F" + std::to_string(i) + ".DAT");
  files.hintsUnknown = GetParam();
  DirectorySearch search(files);
  int16_t status = search.FindFirstEntry(kGame, kOrdinary);
  EXPECT_EQ(status, 0);
  // The match is the first entry, and the 50 names behind it must stay unread.
  EXPECT_EQ(files.namesRead, 1u);
  EXPECT_EQ(files.detailsAsked, GetParam() ? 1 : 0);
}

// The pattern is tried before the kind, so the 50 DAT files cost no request even when kinds are
// untold.
TEST_P(KindsTold, DetailsAreAskedOnlyForMatchingNamesAndOnlyWhenNeeded) {
  MemoryFileSystem files;
  for (int i = 0; i < 50; ++i) files.Add("F" + std::to_string(i) + ".DAT");
  files.Add("A.Z20").Add("B.Z27").Add("L.Z20", EntryKind::LinkToRegularFile);
  files.hintsUnknown = GetParam();
  DirectorySearch search(files);
  EXPECT_EQ(Deliveries(search, kCourses).size(), 3u);
  // A link is always looked at; a file only when the directory does not tell its kind.
  EXPECT_EQ(files.detailsAsked, GetParam() ? 3 : 1);
  EXPECT_EQ(files.opened, 1);
}

TEST(DirectorySearch, OpenFailuresAreStatuses) {
  struct Case {
    FileError error;
    int16_t status;
  };
  const Case cases[] = {
      {FileError::NotFound, 3},    {FileError::NotDirectory, 3}, {FileError::PermissionDenied, 5},
      {FileError::TooManyOpen, 4}, {FileError::OutOfMemory, 8},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files;
    files.openError = c.error;
    DirectorySearch search(files);
    int16_t status = search.FindFirstEntry(kCourses, kOrdinary);
    EXPECT_EQ(status, c.status) << static_cast<int>(c.error);
  }
}

// A separator or a colon is recognized before the directory is opened, hence the count of 0 at the
// end.
TEST(DirectorySearch, APatternNamingAnotherDirectoryIsPathNotFound) {
  MemoryFileSystem files;
  files.Add("GOLF.EXE");
  DirectorySearch search(files);
  for (const char* pattern : {"SUB\\GOLF.*", "SUB/GOLF.*", "C:GOLF.*"}) {
    int16_t status = search.FindFirstEntry(pattern, kOrdinary);
    EXPECT_EQ(status, 3) << pattern;
  }
  EXPECT_EQ(files.opened, 0);
}

// Runs `call` and gives the run-time failure it ended with.
template <typename Call>
RunTimeFailure FailureOf(Call call) {
  try {
    call();
  } catch (const RunTimeFailure& failure) {
    return failure;
  }
  // Records the failure and goes on, which a function returning a value needs; the number 0
  // returned next equals none of the numbers the tests expect.
  ADD_FAILURE() << "no run-time error";
  return RunTimeFailure{0, {}};
}

TEST(DirectorySearch, ADeviceFailureWhileReadingEndsTheRunAtTheCaller) {
  MemoryFileSystem files;
  files.Add("A.Z20").Add("B.Z20").Add("C.Z20");
  // The first two names are read normally and the third read fails, so the failure comes in the
  // middle of a search that has already delivered.
  files.ioErrorAfter = 2;
  DirectorySearch search(files);
  int16_t status = search.FindFirstEntry(kCourses, kOrdinary);
  ASSERT_EQ(status, 0);
  status = search.FindNextEntry();
  ASSERT_EQ(status, 0);
  // Passed explicitly as the caller's place, so that the place in the failure can be compared with
  // a known one.
  std::source_location here = std::source_location::current();
  RunTimeFailure failure = FailureOf([&] { search.FindNextEntry(here); });
  EXPECT_EQ(failure.number, 57);
  EXPECT_EQ(failure.place, PlaceOf(here));
  EXPECT_EQ(CurrentFailurePlace(), FailurePlace{}) << "no service call left open";
  // The search is ended before the error is raised, so a caller that catches it finds no search in
  // progress.
  status = search.FindNextEntry();
  EXPECT_EQ(status, 18) << "the search was abandoned";
}

TEST(DirectorySearch, DeviceFailuresOnOpeningAndExaminingAreRunTimeErrors) {
  // A failing device is 57, a drive that is not ready 71.
  for (auto [error, number] : {std::pair{FileError::IoError, 57}, {FileError::NotReady, 71}}) {
    MemoryFileSystem opening;
    opening.openError = error;
    DirectorySearch first(opening);
    EXPECT_EQ(FailureOf([&] { first.FindFirstEntry(kCourses, kOrdinary); }).number, number);

    MemoryFileSystem examining;
    examining.Add("A.Z20");
    examining.hintsUnknown = true;
    examining.detailsError = {"A.Z20", error};
    DirectorySearch second(examining);
    EXPECT_EQ(FailureOf([&] { second.FindFirstEntry(kCourses, kOrdinary); }).number, number);

    MemoryFileSystem reading;
    reading.Add("A.Z20").Add("B.Z20");
    // The very first read fails, before any name is delivered.
    reading.ioErrorAfter = 0;
    reading.readError = error;
    DirectorySearch third(reading);
    EXPECT_EQ(FailureOf([&] { third.FindFirstEntry(kCourses, kOrdinary); }).number, number);
  }
}

// PermissionDenied, OutOfMemory and NotDirectory are statuses when opening fails, but here they
// end the run: going on to B.Z20 would silently leave out A.Z27, which may be a course.
TEST(DirectorySearch, AnyFailureToExamineAnEntryButItsGoingIsADeviceFailure) {
  for (FileError error : {FileError::PermissionDenied, FileError::OutOfMemory,
                          FileError::NotDirectory, FileError::NameTooLong, FileError::Other}) {
    MemoryFileSystem files;
    files.Add("A.Z27").Add("B.Z20");
    files.hintsUnknown = true;
    files.detailsError = {"A.Z27", error};
    DirectorySearch search(files);
    int16_t status = 0;
    EXPECT_EQ(FailureOf([&] { status = search.FindFirstEntry(kCourses, kOrdinary); }).number, 57)
        << static_cast<int>(error);
  }
}

// NotFound for the details means the entry vanished after its name was read; the loop goes on to
// the next name.
TEST(DirectorySearch, AnEntryGoneBeforeItsDetailsArePassedOver) {
  MemoryFileSystem files;
  files.Add("A.Z20").Add("B.Z20");
  files.hintsUnknown = true;
  files.detailsError = {"A.Z20", FileError::NotFound};
  DirectorySearch search(files);
  EXPECT_EQ(Deliveries(search, kCourses), (std::vector<std::string>{"B.Z20"}));
}

// The name is stored at the moment an entry is found and no other path changes it, so status 18
// leaves X.Z2 in place.
TEST(DirectorySearch, GetEntryNameIsTheNameOfTheLatestEntryFound) {
  MemoryFileSystem files;
  files.Add("ab.z20").Add("X.Z2");
  DirectorySearch search(files);
  EXPECT_EQ(search.GetEntryName(), "") << "before any search";
  ASSERT_EQ(search.FindFirstEntry(kCourses, kOrdinary), 0);
  EXPECT_EQ(search.GetEntryName(), "AB.Z20");
  ASSERT_EQ(search.FindNextEntry(), 0);
  EXPECT_EQ(search.GetEntryName(), "X.Z2");
  ASSERT_EQ(search.FindNextEntry(), 18);
  EXPECT_EQ(search.GetEntryName(), "X.Z2") << "kept after the last entry";
}

}  // namespace
}  // namespace z27
