// The program end: the four ways a run ends, and the texts they write (the README's map
// tells which ends wait for a key and where their texts go).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/key_source.h"
#include "platform/program_screen.h"
#include "platform/terminal.h"
#include "services/console/text_console.h"
#include "services/errors/run_time_error.h"

namespace z27 {

// --- The message catalogue ---------------------------------------------------------

// Keys of the catalogue: the text of error number N lies under kErrorTextKey + N.
inline constexpr uint16_t kErrorTextKey = 0x1000;
inline constexpr uint16_t kUnprintableErrorKey = 0x10FF;
inline constexpr uint16_t kInPhraseKey = 0x0F01;         // " in "
inline constexpr uint16_t kModulePhraseKey = 0x0F02;     // "module "
inline constexpr uint16_t kAtAddressPhraseKey = 0x0F03;  // " at address "
inline constexpr uint16_t kBreakKey = 0x0F04;            // "*Break*"
inline constexpr uint16_t kKeyPromptKey = 0x0F05;        // "Hit any key to return to system"
inline constexpr uint16_t kVersionKey = 0x0F06;          // "Requires DOS 2.10 or later"

// The catalogue text under `key`; empty when the catalogue has no such key.
std::string_view CatalogueText(uint16_t key);

// The message of run-time error `number`: its catalogue text, or "Unprintable error"
// for a number that has none (among them every number outside 1 to 255).
std::string_view MessageText(int number);

// The module name that reports give the program's own code: "Z27" and five blanks.
inline constexpr std::string_view kModuleName = "Z27     ";

// The report line of run-time error `number` at `place`, without line ends, e.g.
// "File not found in module Z27      at address 1234:0074".
std::string ReportLine(int number, FailurePlace place);

// --- The end ------------------------------------------------------------------------

struct ProgramEndSetup {
  TextConsole& console;
  KeySource* keys = nullptr;          // the terminal's keys; nullptr without a terminal
  TerminalModes* terminal = nullptr;  // left out of raw mode at the end; may be nullptr
  StartUpRecord startUp;
  // The console's redirected output is the terminal all the same: the console that
  // reports a screen too small writes to standard error, which may be the terminal.
  bool sinkIsConsole = false;
};

class ProgramEnd {
 public:
  // REQUIRES: startUp.outputIsConsole is the opposite of console.OutputRedirected().
  explicit ProgramEnd(const ProgramEndSetup& setup);

  // The orderly end after the game: no text, no wait; exit code 0.
  int EndProgram();
  // The orderly end after a message that the caller has written: no text of its own,
  // and the key prompt in a window of the program's own; exit code 0.
  int EndAfterMessage();
  // A line end, the report line, a line end, then the end sequence with the key prompt
  // (when both standard input and output are the terminal, or in a window of the
  // program's own); exit code 0.
  int ReportRunTimeError(const RunTimeFailure& failure);
  // Discards the keys typed ahead, writes "*Break*" where the cursor stands, then the
  // end sequence with the key prompt (when both standard input and output are the
  // terminal, or in a window of the program's own); exit code 0.
  int StopOnBreak();

  // The pause between the key prompt and the wait for the key.
  static constexpr std::chrono::milliseconds kPause{200};

 private:
  // The end state: what the run ends after.
  enum class EndState { AfterGame, AfterMessage, AfterFailure };

  int RunEndSequence(EndState state);
  bool AsksForKey(EndState state) const;
  bool InWindowOfItsOwn() const;
  void AskForKey();
  void Write(std::string_view text);

  ProgramEndSetup setup_;
};

}  // namespace z27
