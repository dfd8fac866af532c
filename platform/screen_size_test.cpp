/*
 * Checks both size rules with tables of sizes at and around their limits, such as 79 and 80
 * columns or 3 and 4 rows.
 */
#include "platform/screen_size.h"

#include <gtest/gtest.h>

namespace z27 {
namespace {

TEST(ModelSizeTest, FollowsTheTerminalSize) {
  struct Case {
    int rows, columns;
    std::optional<int> width, height;
  } cases[] = {
      {25, 80, 80, 25}, {24, 80, 80, 24},    {50, 200, 80, 50}, {4, 40, 40, 4},
      {30, 79, 40, 30}, {300, 100, 80, 255}, {3, 80, {}, {}},   {25, 39, {}, {}},
  };
  for (const Case& c : cases) {
    auto size = ModelSizeFor(TerminalSize{c.rows, c.columns});
    // Stops the test on a mismatch, so the expected width and height are read below only when the
    // case has them.
    ASSERT_EQ(size.has_value(), c.width.has_value()) << c.rows << "x" << c.columns;
    if (size) {
      EXPECT_EQ(size->width, *c.width);
      EXPECT_EQ(size->height, *c.height);
    }
  }
}

// A teletype shows lines, not a screen: it is never too small.
TEST(ModelSizeTest, OnATeletypeFollowsTheWidthAndIsNeverRefused) {
  // The size 2 x 132 gives 80 x 4: the rows are raised to the minimum instead of being refused.
  struct Case {
    int rows, columns, width, height;
  } cases[] = {
      {25, 80, 80, 25}, {24, 50, 40, 24}, {25, 20, 40, 25}, {2, 132, 80, 4}, {300, 79, 40, 255},
  };
  for (const Case& c : cases) {
    ModelSize size = LineModelSizeFor(TerminalSize{c.rows, c.columns});
    EXPECT_EQ(size.width, c.width) << c.rows << "x" << c.columns;
    EXPECT_EQ(size.height, c.height) << c.rows << "x" << c.columns;
  }
}

}  // namespace
}  // namespace z27
