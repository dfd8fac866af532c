/*
 * Checks which text OptionText picks for a command line and what the usage text says, under the
 * conventions of both platforms. The tests call OptionText directly, so nothing is printed and no
 * exit code is checked. One test reduces each result to a short label and compares it over a table
 * of command lines; the other searches the whole usage text for required and forbidden phrases,
 * then measures its lines.
 */
#include "app/program_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace z27 {
namespace {

// The conventions of the two composition roots.
constexpr HelpConventions kPosix{"", "the manual page z27(1) and the README"};
constexpr HelpConventions kWindows{"/?", "README.txt, which comes with z27.exe"};

// Which text a command line gets: "help", "version" or "" for none.
std::string Asked(std::vector<const char*> argv, const HelpConventions& help) {
  // OptionText begins at index 1, so each list must start with the program's name. It stops at the
  // count, so the list needs no null pointer at its end.
  const std::string text = OptionText(static_cast<int>(argv.size()), argv.data(), help);
  // A version line passes through unchanged, so the cases compare it in full, while the long usage
  // text shrinks to "help".
  return text.starts_with("Usage: z27") ? "help" : text;
}

TEST(ProgramOptions, TheFirstOptionDecidesAndOtherArgumentsAreIgnored) {
  // The literals join at compile time, so the build must define Z27_VERSION as a quoted string for
  // this test too.
  const std::string version = "Z27 " Z27_VERSION "\n";
  struct Case {
    const HelpConventions* help;
    std::vector<const char*> argv;
    std::string asked;
  } cases[] = {
      {&kPosix, {"z27"}, ""},
      {&kPosix, {"z27", "--help"}, "help"},
      {&kPosix, {"z27", "--version"}, version},
      {&kPosix, {"z27", "x", "--version", "--help"}, version},
      {&kPosix, {"z27", "--help", "--version"}, "help"},
      {&kPosix, {"z27", "-h", "-V", "--HELP", "--help=1", "help"}, ""},
      // /? is an argument like any other where it is not the platform's form of --help.
      {&kPosix, {"z27", "/?"}, ""},
      {&kPosix, {"z27", "/?", "--version"}, version},
      // On Windows /? and --help alike; other forms Windows programs may take are not.
      {&kWindows, {"z27"}, ""},
      {&kWindows, {"z27", "/?"}, "help"},
      {&kWindows, {"z27", "--help"}, "help"},
      {&kWindows, {"z27", "--version"}, version},
      {&kWindows, {"z27", "PEBBLE", "/?", "--version"}, "help"},
      {&kWindows, {"z27", "--version", "/?"}, version},
      {&kWindows, {"z27", "-?", "/h", "/H", "/help", "/??", "/", "?", "\\?"}, ""},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const char* argument : c.argv) line += std::string(argument) + " ";
    EXPECT_EQ(Asked(c.argv, *c.help), c.asked) << line;
  }
}

TEST(ProgramOptions, HelpStatesTheFactsBeforeTheFirstRunAndNamesThePlatformsDocumentation) {
  struct Case {
    const char* platform;
    const HelpConventions* help;
    const char* helpOption;
    std::vector<std::string> facts;
    std::vector<std::string> absent;
  } cases[] = {
      {"POSIX",
       &kPosix,
       "--help",
       {"      --help     display this help and exit\n",
        "Full documentation: the manual page z27(1) and the README.\n"},
       {"/?", "README.txt"}},
      {"Windows",
       &kWindows,
       "/?",
       {"  /?, --help     display this help and exit\n",
        "Full documentation: README.txt, which comes with z27.exe.\n"},
       {"manual page", "z27(1)"}},
  };
  for (const Case& c : cases) {
    const char* argv[] = {"z27", c.helpOption};
    const std::string help = OptionText(2, argv, *c.help);
    std::vector<std::string> facts = {"Usage: z27 [OPTION]\n",
                                      "every active course (.Z27) is made inactive",
                                      "Other arguments are ignored and the program runs.",
                                      "      --version  output version information and exit\n"};
    // The help lines differ by platform because the option names are padded to 12 columns:
    // "--help" gets 6 blanks, "/?, --help" gets 2.
    facts.insert(facts.end(), c.facts.begin(), c.facts.end());
    for (const std::string& fact : facts) {
      EXPECT_NE(help.find(fact), std::string::npos) << c.platform << ": " << fact;
    }
    for (const std::string& text : c.absent) {
      EXPECT_EQ(help.find(text), std::string::npos) << c.platform << ": " << text;
    }
    // Short enough to read without scrolling in a terminal of 80 x 24.
    int lines = 0;
    for (char ch : help) lines += ch == '\n';
    EXPECT_LE(lines, 20) << c.platform;
    // The length leaves out the line feed, so 79 keeps the last of 80 columns free. Text after the
    // final line feed would go unmeasured, but the usage text ends with one.
    for (size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos;
         start = end + 1) {
      EXPECT_LE(end - start, 79u) << c.platform;
    }
  }
}

}  // namespace
}  // namespace z27
