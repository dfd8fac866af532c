/*
 * Tests the judgement of locale names on its own, then the choice among the three environment
 * variables. The second test changes the real process environment, so a scoped object sets the
 * variables for each case and restores them before the next.
 */
#include "platform/posix/user_locale.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace z27::posix {
namespace {

TEST(UserLocaleTest, LocaleNamesOfUtf8) {
  struct Case {
    const char* name;
    bool utf8;
  } cases[] = {
      {"C.UTF-8", true},          {"C.utf8", true},     {"en_GB.UTF-8", true},
      {"de_DE.utf-8@euro", true}, {"ja_JP.Utf8", true}, {"C", false},
      {"POSIX", false},           {"en_US", false},     {"en_US.ISO-8859-1", false},
      {"de_DE@euro", false},      {"UTF-8", false},     {"en_US.UTF-16", false},
      {"en_US.UTF-8x", false},    {"en_US.", false},    {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(LocaleNameIsUtf8(c.name), c.utf8) << c.name;
}

// Sets the three variables for the test and puts them back after it.
class Environment {
 public:
  // A null argument means the variable is unset, which differs from an empty string: the cases
  // cover both.
  Environment(const char* all, const char* ctype, const char* lang) {
    Set("LC_ALL", all);
    Set("LC_CTYPE", ctype);
    Set("LANG", lang);
  }
  // A variable that was unset before is removed again, not left behind as an empty one.
  ~Environment() {
    for (auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  void Set(const char* name, const char* value) {
    const char* old = getenv(name);
    // The old value is copied before setenv runs, as the pointer from getenv may not survive a
    // change to the environment.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(UserLocaleTest, TheFirstOfLcAllLcCtypeAndLangThatIsSetAndNotEmpty) {
  struct Case {
    const char* all;
    const char* ctype;
    const char* lang;
    bool utf8;
  } cases[] = {
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "C.UTF-8", true},
      {nullptr, "C", "C.UTF-8", false},
      {nullptr, "en_GB.UTF-8", "C", true},
      {"C", "en_GB.UTF-8", "C.UTF-8", false},
      {"C.UTF-8", "C", "C", true},
      {"", "", "C.UTF-8", true},
      {"", "C", "C.UTF-8", false},
  };
  for (const Case& c : cases) {
    // Lives for one pass of the loop, so the expectation below runs while the case's values are in
    // place.
    Environment environment(c.all, c.ctype, c.lang);
    EXPECT_EQ(UserLocaleIsUtf8(), c.utf8)
        << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

}  // namespace
}  // namespace z27::posix
