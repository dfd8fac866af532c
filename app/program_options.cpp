#include "app/program_options.h"

#include <cstdio>
#include <cstring>

#ifndef Z27_VERSION
#error "Z27_VERSION must be set by the build (the project's version)"
#endif

namespace z27 {
namespace {

constexpr char kUsage[] =
    "Usage: z27\n"
    "Start it in the directory of the game ZAVO-27 (the one with GOLF.EXE and the\n"
    "course files *.Z20, *.Z27). It shows the courses, makes the one you choose the\n"
    "active course (.Z27) and starts the game with the command GOLF.\n";

}  // namespace

bool AnswerProgramOptions(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return true;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::fputs("Z27 " Z27_VERSION "\n", stdout);
      return true;
    }
  }
  return false;
}

}  // namespace z27
