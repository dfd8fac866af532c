/*
 * Draws the menu for several numbers of courses on a console in memory and compares the screen row
 * by row. Menu fills a course table and draws it while it is constructed, so a test only reads the
 * finished screen. The expected cells are built with snprintf, independently of the format that
 * the menu itself uses.
 */
#include "app/course_menu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "services/console/text_console.h"
#include "tests/support/screen_dump.h"

namespace z27 {
namespace {

// The menu of `count` courses named C1 upwards, on a console of 80 x 25.
struct Menu {
  explicit Menu(int count) {
    for (int n = 1; n <= count; ++n) table.slots[static_cast<size_t>(n)] = Course(n);
    table.courseCount = static_cast<int16_t>(count);
    ShowCourseMenu(table, console);
  }
  static std::string Course(int n) {
    // The base comes out 8 characters wide, as the scan pads it: C12 gets 5 blanks before the
    // extension.
    return "C" + std::to_string(n) + std::string(7 - std::to_string(n).size(), ' ') + ".Z20";
  }
  // A cell: the number in five columns, " - ", the name's first 8 characters.
  static std::string Cell(int n) {
    char cell[32];
    std::snprintf(cell, sizeof cell, "%5d - %-8s", n, Course(n).substr(0, 8).c_str());
    return cell;
  }
  std::string Row(int row) const { return TrimmedScreenRow(console.screen(), row); }

  CourseTable table;
  TextConsole console{ConsoleSetup{}};
};

TEST(CourseMenu, BannerTitleRuleThenFiveCoursesToARowAndAnEmptyLine) {
  // 5 and 6 stand on both sides of a full row; 12 ends in a row of two cells, written by one
  // statement, and 13 in a row of three, which takes two.
  for (int count : {1, 5, 6, 12, 13}) {
    Menu menu(count);
    EXPECT_EQ(menu.Row(1), std::string(14, ' ') + "Z27.EXE; version 2.2, compiled with Brosca 4.0");
    EXPECT_EQ(menu.Row(2), "");
    EXPECT_EQ(menu.Row(3), std::string(23, ' ') + "Menu of available ZAVO-27 Golf Courses");
    EXPECT_EQ(menu.Row(4), std::string(4, ' ') + std::string(76, '~'));
    // Rounds up to whole rows: 6 courses give (6 + 4) / 5 = 2.
    int rows = (count + 4) / 5;
    for (int row = 0; row < rows; ++row) {
      std::string expected;
      for (int n = row * 5 + 1; n <= std::min(count, row * 5 + 5); ++n) expected += Menu::Cell(n);
      while (!expected.empty() && expected.back() == ' ') expected.pop_back();
      EXPECT_EQ(menu.Row(5 + row), expected) << count << " courses, row " << 5 + row;
    }
    EXPECT_EQ(menu.Row(5 + rows), "") << count;
    // With 13 courses the cells take rows 5 to 7 and the empty line row 8, so the cursor waits on
    // row 9.
    EXPECT_EQ(menu.console.CursorRow(), 6 + rows) << count;
  }
}

}  // namespace
}  // namespace z27
