/*
 * Checks the size policy at its limits: 79 and 80 columns, the smallest terminal, and heights
 * beyond 255.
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
    // Stops the test on a mismatch, so that the expected values are read only when both sides have
    // one.
    ASSERT_EQ(size.has_value(), c.width.has_value()) << c.rows << "x" << c.columns;
    if (size) {
      EXPECT_EQ(size->width, *c.width);
      EXPECT_EQ(size->height, *c.height);
    }
  }
}

}  // namespace
}  // namespace z27
