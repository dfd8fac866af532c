/*
 * Checks that a failure carries the place of the outermost call into a service, and that places
 * tell calls apart. Service and InnerService stand in for nested services, each opening a
 * ServiceCall before it can fail, and Failure catches what they throw so that its number and place
 * can be compared. The last test covers the cutting of file names from paths.
 */
#include "services/errors/run_time_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <source_location>

namespace z27 {
namespace {

// A service as the program's own code calls it: it opens a service call at its caller's
// place and, when asked to, fails inside a nested service.
void Service(bool fail, std::source_location where = std::source_location::current());
// Reached through Service, its own ServiceCall is nested and leaves the recorded place alone, so
// the error names Service's caller.
void InnerService(std::source_location where = std::source_location::current()) {
  ServiceCall call(where);
  RunTimeError(53);
}
void Service(bool fail, std::source_location where) {
  ServiceCall call(where);
  if (fail) InnerService();
}

// By the time the handler runs, unwinding has destroyed the ServiceCall objects of the body, so
// the caller can also check that no call is still in progress. Other exceptions pass through.
std::optional<RunTimeFailure> Failure(const std::function<void()>& body) {
  try {
    body();
  } catch (const RunTimeFailure& failure) {
    return failure;
  }
  return std::nullopt;
}

TEST(FailurePlace, TheSameCallGivesTheSamePlaceAndOtherCallsOthers) {
  auto first = std::source_location::current();
  auto again = first;
  auto nextLine = std::source_location::current();
  // Both must stay on one line: their offsets are then equal and only the column in the segment
  // separates them.
  auto a = std::source_location::current(), b = std::source_location::current();
  EXPECT_EQ(PlaceOf(first), PlaceOf(again));
  EXPECT_NE(PlaceOf(first), PlaceOf(nextLine));
  EXPECT_NE(PlaceOf(a), PlaceOf(b));  // one line, two columns
}

TEST(FailurePlace, IsTheOutermostCallIntoTheServices) {
  auto here = std::source_location::current();
  // The location is passed explicitly so that the expected place is known here.
  auto failure = Failure([&] { Service(true, here); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->number, 53);
  EXPECT_EQ(failure->place, PlaceOf(here));
  EXPECT_EQ(CurrentFailurePlace(), FailurePlace{});  // the call is over

  Service(false);
  EXPECT_EQ(CurrentFailurePlace(), FailurePlace{});
}

TEST(FailurePlace, OutsideEveryServiceCallIsZero) {
  auto failure = Failure([] { RunTimeError(5); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->place, FailurePlace{});
}

// The later separator of either kind decides, so mixed paths work, and a path ending in one gives
// an empty name.
TEST(FileNameOf, CutAtTheLastSlashOrBackslash) {
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"/src/z27/app/course_choice.cpp", "course_choice.cpp"},
      {"app/course_choice.cpp", "course_choice.cpp"},
      {"course_choice.cpp", "course_choice.cpp"},
      {"C:\\src\\z27/app\\course_choice.cpp", "course_choice.cpp"},
      {"C:\\src\\z27\\app/course_choice.cpp", "course_choice.cpp"},
      {"/src/z27/", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
}

}  // namespace
}  // namespace z27
