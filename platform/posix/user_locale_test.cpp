/*
 * Tests the reading of locale names, the order of the environment variables and the table of high
 * bytes. The tests change the real process environment, so a scoped helper saves and restores the
 * locale variables around each case. The table test also builds a locale of its own and is skipped
 * at the end if that could not be made.
 */
#include "platform/posix/user_locale.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace z27::posix {
namespace {

TEST(UserLocaleTest, LocaleNamesOfUtf8) {
  // "UTF-8" alone is false because the codeset is looked for only after a dot; "en_US." is false
  // because nothing follows the dot.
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
  // A null argument removes the variable and "" sets it to an empty value, two states that the
  // lookup must treat alike.
  Environment(const char* all, const char* ctype, const char* lang) {
    Set("LC_ALL", all);
    Set("LC_CTYPE", ctype);
    Set("LANG", lang);
  }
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
    // The old value is copied before setenv or unsetenv runs, as either may invalidate the pointer
    // from getenv; nullopt records that the variable was not set.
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
    // Lives for one pass of the loop, so each case starts from the original environment.
    Environment environment(c.all, c.ctype, c.lang);
    EXPECT_EQ(UserLocaleIsUtf8(), c.utf8)
        << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

// The characters of the user's character set come from the C library in that locale:
// ISO-8859-1 made with localedef in a folder of the test's own (LOCPATH), since a
// machine has few locales installed.
TEST(UserLocaleTest, TheBytesOfACharacterSetOfOneByteEach) {
  // mkdtemp writes the folder's final name over the X's, so this must be a writable array.
  char folder[] = "/tmp/z27-locale-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string made = std::string(folder) + "/xx_XX.ISO-8859-1";
  std::string command = "localedef -i en_US -f ISO-8859-1 " + made + " >/dev/null 2>&1";
  bool haveLocale = std::system(command.c_str()) == 0;
  const char* oldPath = getenv("LOCPATH");
  std::optional<std::string> saved = oldPath ? std::optional<std::string>(oldPath) : std::nullopt;
  setenv("LOCPATH", folder, 1);
  std::optional<ByteCharacters> latin1, utf8, plain, missing;
  {
    Environment environment(nullptr, nullptr, "xx_XX.ISO-8859-1");
    latin1 = UserByteCharacters();
  }
  {
    Environment environment(nullptr, nullptr, "C.UTF-8");
    utf8 = UserByteCharacters();
  }
  {
    // LC_ALL wins over LANG here, so the name is "C" and the result is empty even though the
    // locale in LANG may exist.
    Environment environment("C", nullptr, "xx_XX.ISO-8859-1");
    plain = UserByteCharacters();
  }
  {
    // No locale of this name is made in the folder, so newlocale is expected to fail.
    Environment environment(nullptr, nullptr, "yy_YY.ISO-8859-1");
    missing = UserByteCharacters();
  }
  // LOCPATH and the folder are cleaned up before the checks, because a failed ASSERT or a skip
  // returns from the test at once.
  if (saved) {
    setenv("LOCPATH", saved->c_str(), 1);
  } else {
    unsetenv("LOCPATH");
  }
  std::system(("rm -rf " + std::string(folder)).c_str());
  // These three results do not depend on localedef, so they are checked even where the rest is
  // skipped.
  EXPECT_FALSE(utf8);
  EXPECT_FALSE(plain);
  EXPECT_FALSE(missing);
  if (!haveLocale) GTEST_SKIP() << "needs localedef and the en_US locale source (Debian: locales)";
  ASSERT_TRUE(latin1);
  // The table starts at byte 80h, so FCh is found at index 7Ch, which is 124.
  EXPECT_EQ((*latin1)[0xFC - 0x80], U'\u00FC');
  EXPECT_EQ((*latin1)[0xA3 - 0x80], U'\u00A3');
  EXPECT_EQ((*latin1)[0x80 - 0x80], U'\u0080');
}

}  // namespace
}  // namespace z27::posix
