#include "app/course_menu.h"

#include <algorithm>
#include <string_view>

#include "services/console/text_console.h"

namespace z27 {
namespace {

constexpr std::string_view kBanner = "Z27.EXE; version 2.2, compiled with Brosca 4.0";
constexpr std::string_view kTitle = "                   Menu of available ZAVO-27 Golf Courses";
constexpr std::string_view kRule =
    "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~";
// One cell: two blanks, the number in three columns, " - ", the name's first 8
// characters; 16 columns, so five cells fill a row.
constexpr std::string_view kCellFormat = "\\\\### - \\      \\";

static_assert(kRule.size() == 76);
static_assert(kCellFormat.size() == 16);

}  // namespace

void ShowCourseMenu(const CourseTable& table, TextConsole& console) {
  console.ClearScreen();
  console.TabToColumn(15);
  console.PrintText("");
  console.PrintText(kBanner);
  console.EndLine();
  console.PrintText("");
  console.EndLine();
  console.TabToColumn(5);
  console.PrintText("");
  console.PrintText(kTitle);
  console.EndLine();
  console.TabToColumn(5);
  console.PrintText("");
  console.PrintText(kRule);
  console.EndLine();
  for (int first = 1; first <= table.courseCount; first += 5) {
    // A row of up to five cells, written by statements of two, two and one cell; all
    // but the row's last statement leave the line open.
    int cells = std::min(5, table.courseCount - first + 1);
    for (int start = 0; start < cells; start += 2) {
      console.PrintUsing(kCellFormat);
      for (int k = start; k < std::min(start + 2, cells); ++k) {
        console.PrintText("");
        console.PrintInteger(static_cast<int16_t>(first + k));
        console.PrintText(table.slots[static_cast<size_t>(first + k)]);
      }
      if (start + 2 < cells) {
        console.EndStatement();
      } else {
        console.EndLine();
      }
    }
  }
  console.PrintText("");
  console.EndLine();
}

}  // namespace z27
