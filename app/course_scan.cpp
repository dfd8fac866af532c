#include "app/course_scan.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "services/console/text_console.h"
#include "services/files/directory_search.h"
#include "services/files/file_renamer.h"

namespace z27 {
namespace {

constexpr uint8_t kOrdinaryFiles = 0;
constexpr int kTableSlots = 100;

void PrintLine(TextConsole& console, const char* text) {
  console.PrintText(text);
  console.EndLine();
}

// Renames the active course to its inactive name. The search delivers one name for
// files whose names differ in letter case alone; such a twin is an active course too
// and is renamed the same way, which the system refuses with "File already exists",
// since its inactive name is now taken: no file stays active unseen.
void Deactivate(const std::string& padded, FileRenamer& renamer) {
  renamer.RenameFile(padded, InactiveCourse(padded));
  while (renamer.OrdinaryFileExists(padded)) renamer.RenameFile(padded, InactiveCourse(padded));
}

}  // namespace

bool CheckGamePresent(DirectorySearch& search, TextConsole& console) {
  // Only the game's existence matters, not its name.
  if (search.FindFirstEntry("GOLF.*", kOrdinaryFiles) == 0) return true;
  PrintLine(console, "");
  PrintLine(console, "No GOLF.EXE file was found, this program must be run in");
  PrintLine(console, "the directory that contains GOLF.EXE and the courses.");
  PrintLine(console, "");
  return false;
}

std::optional<CourseTable> ScanCourses(DirectorySearch& search, FileRenamer& renamer,
                                       TextConsole& console) {
  std::optional<CourseTable> table = CollectCourseNames(search, console);
  if (table) {
    NormaliseCourseNames(*table, renamer);
    SortCourseNames(*table);
  }
  return table;
}

std::optional<CourseTable> CollectCourseNames(DirectorySearch& search, TextConsole& console) {
  if (search.FindFirstEntry("*.Z2?", kOrdinaryFiles) != 0) {
    PrintLine(console, "No ZAVO-27 courses were found, this program must be run in");
    PrintLine(console, "the directory that contains the .Z20 or Z27 courses.");
    return std::nullopt;
  }
  CourseTable table;
  table.slots[1] = search.GetEntryName();
  int k = 2;
  while (search.FindNextEntry() == 0) {
    std::string name(search.GetEntryName());
    if (k <= kTableSlots) {
      table.slots[static_cast<size_t>(k)] = std::move(name);
    } else if (ActiveCourse(PaddedCourseName(name))) {
      // Not listed, but it must not stay active beside the course the user chooses;
      // it is renamed once the search is over, after the listed courses.
      table.surplusActive.push_back(std::move(name));
    }
    ++k;
  }
  console.EndLine();
  table.courseCount = static_cast<int16_t>(std::min(k - 1, kTableSlots));
  return table;
}

void NormaliseCourseNames(CourseTable& table, FileRenamer& renamer) {
  for (int j = 1; j <= table.courseCount; ++j) {
    std::string& slot = table.slots[static_cast<size_t>(j)];
    slot = PaddedCourseName(slot);
    if (ActiveCourse(slot)) {
      Deactivate(slot, renamer);
      slot = InactiveCourse(slot);
    }
  }
  for (const std::string& name : table.surplusActive) Deactivate(PaddedCourseName(name), renamer);
  table.surplusActive.clear();
}

void SortCourseNames(CourseTable& table) {
  // Names compare byte by byte as unsigned codes, so the blanks of a short base sort
  // before any character of a longer one. Equal names are the same text: any correct
  // sort gives the same table.
  // The sort moves keys, not strings: a padded name (at most twelve bytes, none of them
  // NUL) as two numbers, its first byte highest and zeros past its end, which order the
  // names as their bytes do (a name that ends first is a prefix of the other).
  struct Key {
    uint64_t high = 0, low = 0;
    std::string* name;
  };
  std::array<Key, kTableSlots> keys;
  size_t count = static_cast<size_t>(table.courseCount);
  for (size_t k = 0; k < count; ++k) {
    std::string& name = table.slots[k + 1];
    char bytes[16] = {};
    name.copy(bytes, sizeof bytes);
    Key key{.name = &name};
    for (size_t i = 0; i < 8; ++i) {
      key.high = key.high << 8 | static_cast<uint8_t>(bytes[i]);
      key.low = key.low << 8 | static_cast<uint8_t>(bytes[i + 8]);
    }
    keys[k] = key;
  }
  std::sort(keys.begin(), keys.begin() + count, [](const Key& a, const Key& b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
  });
  std::array<std::string, kTableSlots> sorted;
  for (size_t k = 0; k < count; ++k) sorted[k] = std::move(*keys[k].name);
  std::move(sorted.begin(), sorted.begin() + count, table.slots.begin() + 1);
}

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

}  // namespace z27
