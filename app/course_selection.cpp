// The program flow: the frame that calls the course selection's steps in order, and
// the one place where every end of the run comes back to.
#include "app/course_selection.h"
#include "services/console/text_console.h"
#include "services/errors/run_time_error.h"
#include "services/system/program_end.h"

namespace z27 {

int CourseSelection::Run() {
  ProgramEnd& end = services_.end;
  try {
    services_.console.HideKeyLine();
    services_.console.ClearScreen();
    if (!CheckGamePresent()) return end.EndAfterMessage();
    std::optional<CourseTable> table = ScanCourses();
    if (!table) return end.EndAfterMessage();
    ShowCourseMenu(*table);
    ChooseCourse(*table);
    LaunchGame();
    return end.EndProgram();
  } catch (const RunTimeFailure& failure) {
    return end.ReportRunTimeError(failure);
  } catch (const BreakRequested&) {
    return end.StopOnBreak();
  }
}

}  // namespace z27
