#include "platform/platform_facts.h"

#include <gtest/gtest.h>

namespace z27 {
namespace {

// A source path from a Windows build may use either separator; both cut the name.
TEST(WindowsPlatformFactsTest, FileNamesAreCutAtBothSeparators) {
  EXPECT_EQ(FileNameSeparators(), "/\\");
}

}  // namespace
}  // namespace z27
