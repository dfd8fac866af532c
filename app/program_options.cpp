/*
 * Answers the two informational options with fixed texts. AnswerOptions lets OptionText pick the
 * text, prints it and tells the caller whether the run is over. The texts are constant arrays that
 * live as long as the program, so the returned pointer is never freed.
 */
#include "app/program_options.h"

#include <cstdio>
#include <cstring>

// The version is the project's own, from the build (project(z27 VERSION ...)).
#ifndef Z27_VERSION
#error "Z27_VERSION must be defined by the build"
#endif

namespace z27 {
namespace {

constexpr char kUsage[] =
    "Usage: z27 [OPTION]\n"
    "Choose a course of the DOS golf game ZAVO-27 and start the game.\n"
    "\n"
    "Start z27 in the game's directory, the one with GOLF.EXE and the course files\n"
    "(*.Z20, *.Z27). At start every active course (.Z27) is made inactive (.Z20);\n"
    "the course you choose becomes the only active one, and the command GOLF starts\n"
    "the game. Other arguments are ignored and the program runs.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Full documentation: the manual page z27(1) and the README.\n";

// Z27_VERSION must be a string literal, because the compiler joins it to its neighbours.
constexpr char kVersion[] = "Z27 " Z27_VERSION "\n";

}  // namespace

const char* OptionText(int argc, const char* const* argv) {
  // Argument 0 is the program's name and is skipped.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return kUsage;
    if (std::strcmp(argv[i], "--version") == 0) return kVersion;
  }
  return nullptr;
}

bool AnswerOptions(int argc, const char* const* argv) {
  const char* text = OptionText(argc, argv);
  if (text == nullptr) return false;
  // fputs adds no line end, so each text brings its own.
  std::fputs(text, stdout);
  return true;
}

}  // namespace z27
