// The program's command-line options. The program takes no arguments; the only ones it
// knows are --help and --version, which answer with a text and end the run at once.
// Every other argument is ignored.
#pragma once

namespace z27 {

// Looks at the arguments in order. At the first --help or --version, writes the usage
// text or the version line to standard output and returns true: the program then ends
// with exit code 0 and does nothing else. False when neither is there.
bool AnswerProgramOptions(int argc, const char* const* argv);

}  // namespace z27
