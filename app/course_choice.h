// The choice of a course and its activation.
#pragma once

#include "app/course_scan.h"

namespace z27 {

class AnswerInput;
class FileRenamer;
class TextConsole;

// Asks below the menu for the number of a course until an answer names one of the
// table's courses, showing the menu again after every other answer, and makes that
// course active (extension Z27). The run ends inside when the answer input ends it
// (the break key, the end of redirected input) or the rename is refused.
void ChooseCourse(const CourseTable& table, TextConsole& console, AnswerInput& answers,
                  FileRenamer& renamer);

}  // namespace z27
