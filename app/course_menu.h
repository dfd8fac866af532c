// The menu screen: banner, title, rule and the numbered courses, five to a row.
#pragma once

#include "app/course_scan.h"

namespace z27 {

class TextConsole;

// Clears the screen and writes the menu of the table's courses; the cursor stands at
// the start of the line below its empty last line.
void ShowCourseMenu(const CourseTable& table, TextConsole& console);

}  // namespace z27
