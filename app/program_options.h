// The program's two options, --help and --version, the only arguments it looks at, and
// the platform's own form of --help where it has one (/? on Windows). Every other
// argument is ignored and the course selection runs as usual. Portable: the texts go to
// the C library's standard output, which each platform's composition root hands over
// before its own start-up; what differs between the platforms comes from the
// composition root as HelpConventions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace z27 {

// What the platform's usage text differs in.
struct HelpConventions {
  // The form of --help that the platform's own programs take beside it ("/?" on
  // Windows); empty when it has none. At most 4 characters, so that the help line keeps
  // the columns of the others.
  std::string_view ownHelpForm;
  // The documentation that comes with the program there, which the usage text names
  // for everything else ("the manual page z27(1) and the README").
  std::string_view documentation;
};

// The text the arguments ask for: the usage text for --help or the platform's own form
// of it, the version line for --version, whichever comes first; empty when none of them
// is among the arguments.
std::string OptionText(int argc, const char* const* argv, const HelpConventions& help);

// Prints the text of OptionText on standard output, when the arguments ask for one, and
// gives the exit code that the run then ends with: 0 once the text is written whole; 1
// when it could not be (a full disk, a closed pipe), after the one-line message
// "z27: write error: <the system's reason>" on standard error. Nothing when none of the
// options is among the arguments: the course selection runs.
std::optional<int> AnswerOptions(int argc, const char* const* argv, const HelpConventions& help);

}  // namespace z27
