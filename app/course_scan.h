// The padded form of a course name and its order, shared by the stages of the scan.
#pragma once

#include <string>
#include <string_view>

namespace z27 {

// The base (before the first "."), filled up with blanks to 8 characters, then "." and
// at most 3 characters of the extension: ABC.Z20 gives "ABC     .Z20", X.Z2 "X       .Z2".
std::string PaddedCourseName(std::string_view name);

// Whether a padded name is an active course (extension Z27).
bool ActiveCourse(const std::string& padded);

// The padded name with the inactive extension: its first 8 characters and ".Z20".
std::string InactiveCourse(const std::string& padded);

}  // namespace z27
