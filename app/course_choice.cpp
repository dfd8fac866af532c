// The choice of a course, its activation, and the start of the game.
#include <string_view>

#include "app/course_selection.h"
#include "services/console/answer_input.h"
#include "services/console/text_console.h"
#include "services/files/file_renamer.h"
#include "services/system/command_launcher.h"
#include "services/system/number_conversion.h"

namespace z27 {
namespace {

constexpr std::string_view kPrompt = "      Enter the number of the course you wish to play => ";

}  // namespace

void CourseSelection::ChooseCourse(const CourseTable& table) {
  TextConsole& console = services_.console;
  for (;;) {
    std::string answer;
    // The prompt goes below the menu; Enter alone writes it again on the same row.
    int16_t promptRow = console.CursorRow();
    while (answer.empty()) {
      console.MoveCursor(promptRow, 1);
      answer = services_.answers.ReadAnswer(kPrompt);
    }
    NumberResult number = ParseNumericPrefix(answer);
    if (number.status == ConversionStatus::Ok) {
      WholeNumberResult choice = RoundToInt16(number.value);
      if (choice.status == ConversionStatus::Ok && choice.value >= 1 &&
          choice.value <= table.courseCount) {
        const std::string& course = table.slots[static_cast<size_t>(choice.value)];
        services_.files.RenameFile(course, course.substr(0, 8) + ".Z27");
        return;
      }
    }
    // Not a course on the menu: show the menu again and ask below it.
    ShowCourseMenu(table);
  }
}

void CourseSelection::LaunchGame() { services_.commands.RunCommand("GOLF"); }

}  // namespace z27
