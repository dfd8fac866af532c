/*
 * Checks which text a command line selects and that the usage text keeps its key statements and
 * fits a small terminal. Asked reduces the long usage text to one word, so that a table can
 * compare outcomes; the tests call OptionText directly and print nothing.
 */
#include "app/program_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace z27 {
namespace {

// Which text a command line gets: "help", "version" or "" for none.
std::string Asked(std::vector<const char*> argv) {
  const char* text = OptionText(static_cast<int>(argv.size()), argv.data());
  if (text == nullptr) return "";
  // The version line is passed on whole, so the table checks it exactly.
  return std::string(text).starts_with("Usage: z27") ? "help" : std::string(text);
}

TEST(ProgramOptions, TheFirstOptionDecidesAndOtherArgumentsAreIgnored) {
  const std::string version = "Z27 " Z27_VERSION "\n";
  struct Case {
    std::vector<const char*> argv;
    std::string asked;
  } cases[] = {
      {{"z27"}, ""},
      {{"z27", "--help"}, "help"},
      {{"z27", "--version"}, version},
      {{"z27", "x", "--version", "--help"}, version},
      {{"z27", "--help", "--version"}, "help"},
      {{"z27", "-h", "-V", "--HELP", "--help=1", "help"}, ""},
  };
  // A failure prints the number of arguments, including the program's name, to help find the case.
  for (const Case& c : cases) EXPECT_EQ(Asked(c.argv), c.asked) << c.argv.size();
}

TEST(ProgramOptions, HelpStatesTheFactsBeforeTheFirstRun) {
  const char* argv[] = {"z27", "--help"};
  const std::string help = OptionText(2, argv);
  for (const char* fact : {"Usage: z27 [OPTION]\n", "every active course (.Z27) is made inactive",
                           "Other arguments are ignored and the program runs.",
                           "      --help     display this help and exit\n",
                           "      --version  output version information and exit\n"}) {
    EXPECT_NE(help.find(fact), std::string::npos) << fact;
  }
  // Short enough to read without scrolling in a terminal of 80 x 24.
  int lines = 0;
  // Each comparison adds 1 for a line end and 0 otherwise.
  for (char c : help) lines += c == '\n';
  EXPECT_LE(lines, 20);
  for (size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos;
       start = end + 1) {
    // The difference is the line's length without its line end.
    EXPECT_LE(end - start, 79u);
  }
}

}  // namespace
}  // namespace z27
