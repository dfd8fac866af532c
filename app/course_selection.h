// The course selection: the program's own logic, run once from top to bottom.
//
// The routines take no arguments and return nothing; they share the course table and
// the course count, and reach the machine only through the services they are given.
// Run() is the program flow; it never returns, since every run ends through the
// program end (EndProgram, a run-time error report, or the break stop).
#pragma once

#include <array>
#include <cstdint>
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

class CourseSelection {
 public:
  explicit CourseSelection(const Services& services) : s_(services) {}

  // The program flow: prepare the screen and the table, find the game and the courses,
  // show the menu, take the choice, run the game, end.
  [[noreturn]] void Run();

  // The steps of the flow, in the order it calls them.
  void CheckGamePresent();
  void ScanCourses();
  void CollectCourseNames();
  void NormaliseCourseNames();
  void SortCourseNames();
  void ShowCourseMenu();
  void ChooseCourse();
  void LaunchGame();

  // Slot k holds the course shown with number k; slot 0 is never used.
  std::array<std::string, 101> CourseTable;
  // Before the scan the table's upper bound, 100; after it the number of courses.
  int16_t courseCount = 100;

 private:
  void Deactivate(const std::string& padded);

  Services s_;
  // Active courses beyond slot 100: not listed, but made inactive after the listed ones
  // all the same, so that no course but the chosen one is ever active.
  std::vector<std::string> surplusActive_;
};

}  // namespace z27
