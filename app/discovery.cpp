// CheckGamePresent and CollectCourseNames: the game and the courses in the current
// directory, found through the directory search.
#include <string>

#include "app/course_names.h"
#include "app/course_selection.h"
#include "services/console/text_console.h"
#include "services/files/directory_search.h"
#include "services/system/program_end.h"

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

void CourseSelection::CheckGamePresent() {
  int16_t status = 0;
  s_.search.FindFirstEntry(SearchPattern("GOLF.*"), kOrdinaryFiles, status);
  if (status == 0) return;  // only the game's existence matters, not its name
  PrintLine(s_.console, "");
  PrintLine(s_.console, "No GOLF.EXE file was found, this program must be run in");
  PrintLine(s_.console, "the directory that contains GOLF.EXE and the courses.");
  PrintLine(s_.console, "");
  s_.end.EndProgram();
}

void CourseSelection::CollectCourseNames() {
  int16_t status = 0;
  s_.search.FindFirstEntry(SearchPattern("*.Z2?"), kOrdinaryFiles, status);
  if (status != 0) {
    PrintLine(s_.console, "No ZAVO-27 courses were found, this program must be run in");
    PrintLine(s_.console, "the directory that contains the .Z20 or Z27 courses.");
    s_.end.EndProgram();
  }
  surplusActive_.clear();
  CourseTable[1] = FoundName(s_.search);
  int k = 2;
  while (status == 0) {
    s_.search.FindNextEntry(status);
    if (status != 0) {
      s_.console.EndLine();
      break;
    }
    std::string name = FoundName(s_.search);
    if (k <= kTableSlots) {
      CourseTable[static_cast<size_t>(k)] = std::move(name);
    } else if (ActiveCourse(PaddedCourseName(name))) {
      // Not listed, but it must not stay active beside the course the user chooses;
      // it is renamed once the search is over, after the listed courses.
      surplusActive_.push_back(std::move(name));
    }
    ++k;
  }
  courseCount = static_cast<int16_t>(k - 1 < kTableSlots ? k - 1 : kTableSlots);
}

}  // namespace z27
