// The course selection: the program's own logic, run once from top to bottom.
//
// The steps reach the machine only through the services they are given. They share
// nothing but the course table, which the scan makes and the steps after it take. Run()
// is the program flow; every end of the run (the program end after the game or after a
// discovery message, a run-time error report, the break stop) comes back to it, and it
// returns the exit code.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace z27 {

class TextConsole;
class AnswerInput;
class DirectorySearch;
class FileRenamer;
class CommandLauncher;
class ProgramEnd;

struct Services {
  TextConsole& console;
  DirectorySearch& search;
  FileRenamer& files;
  AnswerInput& answers;
  CommandLauncher& commands;
  ProgramEnd& end;
};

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

class CourseSelection {
 public:
  explicit CourseSelection(const Services& services) : services_(services) {}

  // The program flow: prepare the screen, find the game and the courses, show the menu,
  // take the choice, run the game, end. The exit code of the end.
  int Run();

  // The steps of the flow, in the order it calls them.
  // Whether the game is there; when it is not, its message has been written.
  bool CheckGamePresent();
  // The courses, their names padded, every active one made inactive, in order; nothing
  // when there is none (its message has been written).
  std::optional<CourseTable> ScanCourses();
  std::optional<CourseTable> CollectCourseNames();
  void NormaliseCourseNames(CourseTable& table);
  static void SortCourseNames(CourseTable& table);
  void ShowCourseMenu(const CourseTable& table);
  void ChooseCourse(const CourseTable& table);
  void LaunchGame();

 private:
  void Deactivate(const std::string& padded);

  Services services_;
};

}  // namespace z27
