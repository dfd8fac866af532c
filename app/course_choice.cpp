// The choice of a course, its activation, and the start of the game.
#include <string_view>

#include "app/course_selection.h"
#include "services/console/answer_input.h"
#include "services/console/text_console.h"
#include "services/files/file_renamer.h"
#include "services/system/number_conversion.h"
#include "services/system/run_command.h"

namespace z27 {
namespace {

constexpr std::string_view kPrompt = "      Enter the number of the course you wish to play => ";

}  // namespace

void CourseSelection::ChooseCourse() {
  for (;;) {
    std::string answer;
    // The prompt goes below the menu; Enter alone writes it again on the same row.
    int16_t promptRow = s_.console.CursorRow();
    while (answer.empty()) {
      s_.console.MoveCursor(promptRow, 1);
      answer = s_.answers.ReadAnswer(kPrompt);
    }
    NumberResult number = ParseNumericPrefix(answer);
    if (number.status == ConversionStatus::Ok) {
      WholeNumberResult choice = RoundToInt16(number.value);
      if (choice.status == ConversionStatus::Ok && choice.value >= 1 &&
          choice.value <= courseCount) {
        const std::string& course = CourseTable[static_cast<size_t>(choice.value)];
        s_.files.RenameFile(course, course.substr(0, 8) + ".Z27");
        return;
      }
    }
    // Not a course on the menu: show the menu again and ask below it.
    ShowCourseMenu();
  }
}

void CourseSelection::LaunchGame() { s_.commands.RunCommand("GOLF"); }

}  // namespace z27
