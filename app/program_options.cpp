#include "app/program_options.h"

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>

// The version is the project's own, from the build (project(z27 VERSION ...)).
#ifndef Z27_VERSION
#error "Z27_VERSION must be defined by the build"
#endif

namespace z27 {
namespace {

constexpr std::string_view kUsageHead =
    "Usage: z27 [OPTION]\n"
    "Choose a course of the DOS golf game ZAVO-27 and start the game.\n"
    "\n"
    "Start z27 in the game's directory, the one with GOLF.EXE and the course files\n"
    "(*.Z20, *.Z27). At start every active course (.Z27) is made inactive (.Z20);\n"
    "the course you choose becomes the only active one, and the command GOLF starts\n"
    "the game. Other arguments are ignored and the program runs.\n"
    "\n";
constexpr std::string_view kHelpOption = "--help";
constexpr std::string_view kHelpDoes = "     display this help and exit\n";
constexpr std::string_view kVersionLine = "      --version  output version information and exit\n";
// The option names stand right-aligned in the first columns of their lines.
constexpr size_t kOptionColumns = 12;

// Z27_VERSION must be a string literal, because the compiler joins it to its neighbours.
constexpr char kVersion[] = "Z27 " Z27_VERSION "\n";

std::string UsageText(const HelpConventions& help) {
  std::string forms(kHelpOption);
  if (!help.ownHelpForm.empty()) forms = std::string(help.ownHelpForm) + ", " + forms;
  assert(forms.size() <= kOptionColumns);
  std::string text(kUsageHead);
  text.append(kOptionColumns - forms.size(), ' ');
  text += forms;
  text += kHelpDoes;
  text += kVersionLine;
  text += "\nFull documentation: ";
  text += help.documentation;
  text += ".\n";
  return text;
}

}  // namespace

std::string OptionText(int argc, const char* const* argv, const HelpConventions& help) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == kHelpOption || (!help.ownHelpForm.empty() && argument == help.ownHelpForm)) {
      return UsageText(help);
    }
    if (argument == "--version") return kVersion;
  }
  return {};
}

std::optional<int> AnswerOptions(int argc, const char* const* argv, const HelpConventions& help) {
  const std::string text = OptionText(argc, argv, help);
  if (text.empty()) return std::nullopt;
  // Redirected into a file the text waits in the stream's buffer: only the flush tells
  // whether it reached the file, and errno then holds the reason.
  errno = 0;
  if (std::fputs(text.c_str(), stdout) != EOF && std::fflush(stdout) == 0) return 0;
  if (errno != 0) {
    std::fprintf(stderr, "z27: write error: %s\n", std::strerror(errno));
  } else {
    std::fputs("z27: write error\n", stderr);
  }
  return 1;
}

}  // namespace z27
