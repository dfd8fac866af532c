#include "services/console/answer_item.h"

#include <gtest/gtest.h>

namespace z27 {
namespace {

struct Case {
  std::string line;
  std::optional<std::string> item;
};

const Case kCases[] = {
    {"  12  ", "12"},
    {"1 2", "1 2"},
    {"12abc", "12abc"},
    {"\"1,2\"", "1,2"},
    {"\"abc", "abc"},
    {"\"\"", ""},
    {"", ""},
    {"     ", ""},
    {"\"", ""},
    {"1,2", std::nullopt},
    {",", std::nullopt},
    {"12,", std::nullopt},
    {"  \" a, b \"  ", " a, b "},
    {"\"ab\" ", "ab"},
    {"\"ab\"\t", "ab"},
    {"\"ab\"c", std::nullopt},
    {"\"ab\",", std::nullopt},
    {"\"ab\" \"cd\"", std::nullopt},
    {"\t\n 7", "7"},
    {"ab\"cd\"", "ab\"cd\""},  // a quote inside a plain item belongs to it
    {"12\t", "12\t"},          // only spaces are removed at the end
    {"AbC", "AbC"},
    {"\x01\xfe", "\x01\xfe"},
};

TEST(AnswerItemTest, TakesTheItemOutOfTheLine) {
  for (const Case& c : kCases) {
    EXPECT_EQ(TakeAnswerItem(c.line), c.item) << "[" << c.line << "]";
  }
}

}  // namespace
}  // namespace z27
