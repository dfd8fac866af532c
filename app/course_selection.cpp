/*
 * Takes the program through its steps in order and turns each exception caught on the way into an
 * exit code.
 */
#include "app/course_selection.h"

#include <optional>

#include "app/course_choice.h"
#include "app/course_menu.h"
#include "app/course_scan.h"
#include "services/console/text_console.h"
#include "services/errors/run_time_error.h"
#include "services/system/command_launcher.h"
#include "services/system/program_end.h"

namespace z27 {

int CourseSelection::Run() {
  // The names bind by position, so they must follow the order of the members of Services.
  auto& [console, search, renamer, answers, commands, end] = services_;
  try {
    console.HideKeyLine();
    console.ClearScreen();
    if (!CheckGamePresent(search, console)) return end.EndAfterMessage();
    std::optional<CourseTable> table = ScanCourses(search, renamer, console);
    if (!table) return end.EndAfterMessage();
    ShowCourseMenu(*table, console);
    ChooseCourse(*table, console, answers, renamer);
    // The game starts only after ChooseCourse has renamed the course.
    commands.RunCommand("GOLF");
    return end.EndProgram();
  } catch (const RunTimeFailure& failure) {
    return end.ReportRunTimeError(failure);
  } catch (const BreakRequested&) {
    return end.StopOnBreak();
  }
}

}  // namespace z27
