// The program flow: the frame that calls the course selection's steps in order.
#include "app/course_selection.h"
#include "services/console/text_console.h"
#include "services/errors/run_time_error.h"
#include "services/system/program_end.h"

namespace z27 {

void CourseSelection::Run() {
  try {
    s_.console.HideKeyLine();
    courseCount = 100;
    CourseTable.fill(std::string());
    s_.console.ClearScreen();
    CheckGamePresent();
    ScanCourses();
    ShowCourseMenu();
    ChooseCourse();
    LaunchGame();
    s_.end.EndProgram();
  } catch (const RunTimeFailure& failure) {
    s_.end.ReportRunTimeError(failure);
  } catch (const BreakRequested&) {
    s_.end.StopOnBreak();
  }
}

}  // namespace z27
