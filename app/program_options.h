// The program's two options, --help and --version, the only arguments it looks at.
// Every other argument is ignored and the course selection runs as usual. Portable:
// the texts go to the C library's standard output, which each platform's composition
// root hands over before its own start-up.
#pragma once

namespace z27 {

// The text the arguments ask for: the usage text for --help, the version line for
// --version, whichever comes first; nullptr when neither is among them.
const char* OptionText(int argc, const char* const* argv);

// Prints the text of OptionText on standard output. Returns true when it printed one:
// the run then ends there with exit code 0.
bool AnswerOptions(int argc, const char* const* argv);

}  // namespace z27
