/*
 * Checks the plain-parameter evaluator against ncurses' tparm, first on written-out strings and
 * then on those of the installed terminal descriptions. Each accepted string is expanded by
 * ExpandPlainParameters, and its result becomes the measure for PlainForm's Append and Length, so
 * the three must agree. Refusals are tested separately, since a refused string goes to tparm. The
 * sweep over installed terminals works through ncurses' global cur_term: setupterm must come
 * before tigetstr and tparm, and del_curterm after them.
 */
#include "platform/posix/terminfo_parameters.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"

// ncurses' terminfo layer, whose tparm the evaluator must equal.
#include <term.h>
#undef columns
#undef lines

namespace z27::posix {
namespace {

// The result is copied into a string because tparm returns a buffer of its own that a later call
// may overwrite. The seven trailing zeros match the parameters ExpandPlainParameters sets to 0.
std::string Tparm(const std::string& capability, long first, long second) {
  std::string copy = capability;
  const char* out = tparm(copy.data(), first, second, 0L, 0L, 0L, 0L, 0L, 0L, 0L);
  return out == nullptr ? std::string("(null)") : std::string(out);
}

TEST(TerminfoParametersTest, PlainFormsAreExpanded) {
  struct Case {
    const char* capability;
    long first, second;
    const char* expanded;
  } cases[] = {
      {"\x1b[%i%p1%d;%p2%dH", 0, 0, "\x1b[1;1H"},
      {"\x1b[%i%p1%d;%p2%dH", 24, 79, "\x1b[25;80H"},
      {"\x1b[%p1%dC", 7, 0, "\x1b[7C"},
      {"\x1b[%p2%d;%p1%dr", 3, 12, "\x1b[12;3r"},
      {"\x1b&a%p2%dc%p1%dY", 5, 9, "\x1b&a9c5Y"},
      {"%p1%p2%d%d", 1, 2, "21"},
      {"100%%%p1%d", 4, 0, "100%4"},
      {"\x1b[?25h", 0, 0, "\x1b[?25h"},
      {"%p3%d", 1, 2, "0"},
      {"\x1b[%i%i%p1%d;%p2%dr", 0, 0, "\x1b[1;1r"},
      {"", 1, 2, ""},
      {"%p1%i%d;%p2%d", 3, 4, "3;5"},
      {"\x1b[%p1%dC", -12, 0, "\x1b[-12C"},
  };
  // The order of pushes matters in two cases: %p1%p2%d%d with 1 and 2 pops the 2 first and gives
  // 21, while %p1%i%d;%p2%d with 3 and 4 gives 3;5, as the 3 was pushed before %i raised the
  // parameters.
  for (const Case& c : cases) {
    std::string out;
    ASSERT_TRUE(ExpandPlainParameters(c.capability, c.first, c.second, out)) << c.capability;
    EXPECT_EQ(out, c.expanded) << c.capability;
    EXPECT_EQ(out, Tparm(c.capability, c.first, c.second)) << c.capability;
    std::optional<PlainForm> form = PlainForm::Of(c.capability);
    ASSERT_TRUE(form.has_value()) << c.capability;
    // The leading byte shows that Append keeps what out already holds, whereas
    // ExpandPlainParameters clears it.
    std::string appended = "<";
    form->Append(appended, c.first, c.second);
    EXPECT_EQ(appended, "<" + out) << c.capability;
    EXPECT_EQ(form->Length(c.first, c.second), out.size()) << c.capability;
  }
}

// More numbers than a plain form keeps: expanded all the same, but by the expansion.
TEST(TerminfoParametersTest, ManyNumbersAreExpandedButNotMeasured) {
  std::string out;
  EXPECT_TRUE(ExpandPlainParameters("%p1%p1%p1%p1%p1%d%d%d%d%d", 1, 0, out));
  EXPECT_EQ(out, "11111");
  // The fifth %d finds the four entries of numbers_ taken, so Of gives nothing.
  EXPECT_FALSE(PlainForm::Of("%p1%p1%p1%p1%p1%d%d%d%d%d").has_value());
}

TEST(TerminfoParametersTest, OtherFormsAreLeftToTparm) {
  // %d and %p1%d%d pop an empty stack, %p0 is below the parameter range, and a lone % ends the
  // string too early; the others reach the default case.
  for (const char* capability :
       {"\x1b=%p1%' '%+%c%p2%' '%+%c", "%d", "%p1%d%d", "%p1%2d", "%p1%x", "%p1%c", "%?%p1%t;1%;m",
        "%p1%{1}%+%d", "%p1%s", "%p0%d", "\x1b[%", "%l", "%p1%:-3d"}) {
    std::string out;
    EXPECT_FALSE(ExpandPlainParameters(capability, 3, 4, out)) << capability;
    EXPECT_FALSE(PlainForm::Of(capability).has_value()) << capability;
  }
}

// The names of every terminal description in the standard database folders.
std::set<std::string> InstalledTerminals() {
  std::set<std::string> names;
  for (const char* root : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    // With an error code, a folder that does not exist yields an empty walk instead of an
    // exception.
    std::error_code error;
    for (const auto& letter : std::filesystem::directory_iterator(root, error)) {
      if (!letter.is_directory()) continue;
      for (const auto& entry : std::filesystem::directory_iterator(letter.path(), error)) {
        names.insert(entry.path().filename().string());
      }
    }
  }
  return names;
}

// Every parameterised string the terminal description uses, over every installed
// terminal and a spread of values: wherever the evaluator takes a string on, it gives
// what tparm gives.
TEST(TerminfoParametersTest, EqualsTparmOverEveryInstalledTerminal) {
  std::set<std::string> terminals = InstalledTerminals();
  if (terminals.empty()) GTEST_SKIP() << "no terminal descriptions installed";
  // The values lie around changes in digit count, also after %i: 9 becomes 10, 99 becomes 100 and
  // 999 becomes 1000.
  const long values[] = {0, 1, 2, 7, 9, 10, 11, 23, 24, 79, 80, 99, 100, 254, 255, 256, 999};
  int fd = open("/dev/null", O_RDWR);
  size_t expanded = 0;
  bool xtermPlain = false;
  for (const std::string& name : terminals) {
    int status = 0;
    // A changed cur_term tells a refused but loaded description, which has to be freed, from a
    // call that loaded nothing.
    TERMINAL* before = cur_term;
    if (setupterm(const_cast<char*>(name.c_str()), fd, &status) != 0) {
      // A hardcopy or generic type is refused, but loaded all the same.
      if (cur_term != before) del_curterm(cur_term);
      continue;
    }
    for (const char* cap : {"cup", "csr", "cuf", "cub", "cud", "cuu", "ech", "indn", "Ss"}) {
      const char* value = tigetstr(const_cast<char*>(cap));
      if (value == nullptr || value == reinterpret_cast<const char*>(-1)) continue;
      std::string capability(value);
      std::optional<PlainForm> form = PlainForm::Of(capability);
      bool two = std::string_view(cap) == "cup" || std::string_view(cap) == "csr";
      for (long first : values) {
        for (long second :
             two ? std::vector<long>(std::begin(values), std::end(values)) : std::vector<long>{0}) {
          std::string out;
          // Refusal depends on the capability's form and not on the values, so further second
          // values would be refused too.
          if (!ExpandPlainParameters(capability, first, second, out)) break;
          ASSERT_EQ(out, Tparm(capability, first, second))
              << name << " " << cap << " " << first << " " << second;
          if (form) {
            std::string appended;
            form->Append(appended, first, second);
            ASSERT_EQ(appended, out) << name << " " << cap << " " << first << " " << second;
            ASSERT_EQ(form->Length(first, second), out.size())
                << name << " " << cap << " " << first << " " << second;
          }
          ++expanded;
        }
      }
      if (name == "xterm-256color" && std::string_view(cap) == "cup") {
        std::string out;
        xtermPlain = ExpandPlainParameters(capability, 0, 0, out);
      }
    }
    del_curterm(cur_term);
  }
  close(fd);
  // Without this, a run in which the evaluator refused every string would pass.
  EXPECT_GT(expanded, 0u);
  if (terminals.contains("xterm-256color")) {
    EXPECT_TRUE(xtermPlain);
  }
}

}  // namespace
}  // namespace z27::posix
