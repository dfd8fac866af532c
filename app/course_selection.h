// The course selection: the program's own logic, run once from top to bottom.
//
// The steps (course_scan.h, course_menu.h, course_choice.h) reach the machine only
// through the services they are given, and share nothing but the course table, which
// the scan makes and the steps after it take. Every end of the run (the program end
// after the game or after a discovery message, a run-time error report, the break
// stop) comes back to Run, which returns the exit code.
#pragma once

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
  FileRenamer& renamer;
  AnswerInput& answers;
  CommandLauncher& commands;
  ProgramEnd& end;
};

class CourseSelection {
 public:
  explicit CourseSelection(const Services& services) : services_(services) {}

  // The program flow: prepare the screen, find the game and the courses, show the menu,
  // take the choice, run the game, end. The exit code of the end.
  int Run();

 private:
  Services services_;
};

}  // namespace z27
