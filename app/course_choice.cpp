#include "app/course_choice.h"

#include <string_view>

#include "app/course_menu.h"
#include "services/console/answer_input.h"
#include "services/console/text_console.h"
#include "services/files/file_renamer.h"
#include "services/system/number_conversion.h"

namespace z27 {
namespace {

constexpr std::string_view kPrompt = "      Enter the number of the course you wish to play => ";

}  // namespace

void ChooseCourse(const CourseTable& table, TextConsole& console, AnswerInput& answers,
                  FileRenamer& renamer) {
  for (;;) {
    std::string answer;
    // The prompt goes below the menu; Enter alone writes it again on the same row.
    int16_t promptRow = console.CursorRow();
    while (answer.empty()) {
      console.MoveCursor(promptRow, 1);
      answer = answers.ReadAnswer(kPrompt);
    }
    NumberResult number = ParseNumericPrefix(answer);
    if (number.status == ConversionStatus::Ok) {
      WholeNumberResult choice = RoundToInt16(number.value);
      if (choice.status == ConversionStatus::Ok && choice.value >= 1 &&
          choice.value <= table.courseCount) {
        const std::string& course = table.slots[static_cast<size_t>(choice.value)];
        renamer.RenameFile(course, course.substr(0, 8) + ".Z27");
        return;
      }
    }
    // Not a course on the menu: show the menu again and ask below it.
    ShowCourseMenu(table, console);
  }
}

}  // namespace z27
