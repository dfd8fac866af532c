// The course scan: the check that the game is there, the collection of the courses
// through the directory search, the deactivation of every active one and their order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace z27 {

class DirectorySearch;
class FileRenamer;
class TextConsole;

// The courses that the scan found.
struct CourseTable {
  // Slot k holds the course shown with number k; slot 0 is never used.
  std::array<std::string, 101> slots;
  // The number of courses in the slots, at most 100.
  int16_t courseCount = 0;
  // Active courses beyond slot 100: not listed, but made inactive after the listed ones
  // all the same, so that no course but the chosen one is ever active.
  std::vector<std::string> surplusActive;
};

// Whether the game is there; when it is not, its message has been written.
bool CheckGamePresent(DirectorySearch& search, TextConsole& console);

// The courses, their names padded, every active one made inactive, in order; nothing
// when there is none (its message has been written). Its stages follow.
std::optional<CourseTable> ScanCourses(DirectorySearch& search, FileRenamer& renamer,
                                       TextConsole& console);

// The names of the course files in directory order, the first hundred in the slots.
std::optional<CourseTable> CollectCourseNames(DirectorySearch& search, TextConsole& console);
// Pads every name and makes every active course inactive, the surplus ones last.
void NormaliseCourseNames(CourseTable& table, FileRenamer& renamer);
// Orders the slots by the bytes of the padded names (as PaddedCourseName makes them).
void SortCourseNames(CourseTable& table);

// The base (before the first "."), filled up with blanks to 8 characters, then "." and
// at most 3 characters of the extension: ABC.Z20 gives "ABC     .Z20", X.Z2 "X       .Z2".
std::string PaddedCourseName(std::string_view name);

// Whether a padded name is an active course (extension Z27).
bool ActiveCourse(const std::string& padded);

// The padded name with the inactive extension: its first 8 characters and ".Z20".
std::string InactiveCourse(const std::string& padded);

}  // namespace z27
