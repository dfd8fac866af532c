// CheckGamePresent and CollectCourseNames: the game and the courses in the current
// directory, found through the directory search.
#include <string>

#include "app/course_names.h"
#include "app/course_selection.h"
#include "services/console/text_console.h"
#include "services/files/directory_search.h"

namespace z27 {
namespace {

constexpr int16_t kOrdinaryFiles = 0;
constexpr int kTableSlots = 100;

// A search pattern as the directory search takes it: the pattern and a NUL.
std::string SearchPattern(const char* pattern) { return std::string(pattern) + '\0'; }

// The name that the search found: the first `length` characters of the name buffer.
std::string FoundName(DirectorySearch& search) {
  std::string buffer(12, ' ');
  int16_t length = 0;
  search.GetEntryName(buffer, length);
  return buffer.substr(0, static_cast<size_t>(length));
}

void PrintLine(TextConsole& console, const char* text) {
  console.PrintText(text);
  console.EndLine();
}

}  // namespace

bool CourseSelection::CheckGamePresent() {
  TextConsole& console = services_.console;
  int16_t status = 0;
  services_.search.FindFirstEntry(SearchPattern("GOLF.*"), kOrdinaryFiles, status);
  if (status == 0) return true;  // only the game's existence matters, not its name
  PrintLine(console, "");
  PrintLine(console, "No GOLF.EXE file was found, this program must be run in");
  PrintLine(console, "the directory that contains GOLF.EXE and the courses.");
  PrintLine(console, "");
  return false;
}

std::optional<CourseTable> CourseSelection::CollectCourseNames() {
  TextConsole& console = services_.console;
  DirectorySearch& search = services_.search;
  int16_t status = 0;
  search.FindFirstEntry(SearchPattern("*.Z2?"), kOrdinaryFiles, status);
  if (status != 0) {
    PrintLine(console, "No ZAVO-27 courses were found, this program must be run in");
    PrintLine(console, "the directory that contains the .Z20 or Z27 courses.");
    return std::nullopt;
  }
  CourseTable table;
  table.slots[1] = FoundName(search);
  int k = 2;
  while (status == 0) {
    search.FindNextEntry(status);
    if (status != 0) {
      console.EndLine();
      break;
    }
    std::string name = FoundName(search);
    if (k <= kTableSlots) {
      table.slots[static_cast<size_t>(k)] = std::move(name);
    } else if (ActiveCourse(PaddedCourseName(name))) {
      // Not listed, but it must not stay active beside the course the user chooses;
      // it is renamed once the search is over, after the listed courses.
      table.surplusActive.push_back(std::move(name));
    }
    ++k;
  }
  table.courseCount = static_cast<int16_t>(k - 1 < kTableSlots ? k - 1 : kTableSlots);
  return table;
}

}  // namespace z27
