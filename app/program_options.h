// The program's command-line options. The program takes no arguments; the only ones it
// knows are --help and --version, which answer with a text and end the run at once.
// Every other argument is ignored and the course selection runs as usual. Portable:
// the texts go to the C library's standard output.
#pragma once

namespace z27 {

// The text the arguments ask for, looking at them in order: the usage text at the
// first --help, the version line at the first --version; nullptr when neither is there.
const char* ProgramOptionText(int argc, const char* const* argv);

// Writes the text of ProgramOptionText to standard output and returns true: the
// program then ends with exit code 0 and does nothing else. False when there is none.
bool AnswerProgramOptions(int argc, const char* const* argv);

}  // namespace z27
