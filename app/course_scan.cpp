// ScanCourses with its stages: the collection (discovery.cpp), then the padding and
// deactivation of the names, then their order.
#include "app/course_names.h"

#include <algorithm>

#include "app/course_selection.h"
#include "services/files/file_renamer.h"

namespace z27 {

std::string PaddedCourseName(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1, 3);
  std::string padded(base);
  if (padded.size() < 8) padded.append(8 - padded.size(), ' ');
  padded += '.';
  padded += extension;
  return padded;
}

bool ActiveCourse(const std::string& padded) { return padded.compare(9, 3, "Z27") == 0; }

std::string InactiveCourse(const std::string& padded) { return padded.substr(0, 8) + ".Z20"; }

std::optional<CourseTable> CourseSelection::ScanCourses() {
  std::optional<CourseTable> table = CollectCourseNames();
  if (table) {
    NormaliseCourseNames(*table);
    SortCourseNames(*table);
  }
  return table;
}

void CourseSelection::NormaliseCourseNames(CourseTable& table) {
  for (int j = 1; j <= table.courseCount; ++j) {
    std::string& slot = table.slots[static_cast<size_t>(j)];
    slot = PaddedCourseName(slot);
    if (ActiveCourse(slot)) {
      Deactivate(slot);
      slot = InactiveCourse(slot);
    }
  }
  for (const std::string& name : table.surplusActive) Deactivate(PaddedCourseName(name));
  table.surplusActive.clear();
}

// Renames the active course to its inactive name. The search delivers one name for
// files whose names differ in letter case alone; such a twin is an active course too
// and is renamed the same way, which the system refuses with "File already exists",
// since its inactive name is now taken: no file stays active unseen.
void CourseSelection::Deactivate(const std::string& padded) {
  FileRenamer& files = services_.files;
  files.RenameFile(padded, InactiveCourse(padded));
  while (files.OrdinaryFileExists(padded)) files.RenameFile(padded, InactiveCourse(padded));
}

void CourseSelection::SortCourseNames(CourseTable& table) {
  // Names compare byte by byte as unsigned codes, so the blanks of a short base sort
  // before any character of a longer one. Equal names are the same text: any correct
  // sort gives the same table.
  auto first = table.slots.begin() + 1;
  std::sort(first, first + table.courseCount);
}

}  // namespace z27
