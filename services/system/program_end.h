// The program end: the four ways a run ends, and the texts they write.
//
// EndProgram is the orderly end after the game. EndAfterMessage is the orderly end after
// a message of the program's own that asks for nothing (no game, no courses, a screen
// too small). ReportRunTimeError writes the one-line report of a run-time error that a
// service raised (run_time_error.h) and ends the run. StopOnBreak writes "*Break*"
// after the answer typed so far and ends the run. All of them run the one end
// sequence: the key prompt "Hit any key to return to system" and a wait for any key
// when the end asks for one; then the console's bottom row blanked and its cursor shown
// in the start-up shape; then the terminal back in the mode it had at start. Each
// returns the exit code, always 0, for the program flow to return: the process ends
// when the program's entry returns it.
//
// Which ends ask for a key: an end after a failure, when both standard input and
// standard output are the terminal. And every end that shows a message, when the
// program is alone on its console (TerminalModes::ConsoleProcessCount gives 1) and both
// standard input and the message's output are that console: such a console is a window
// of the program's own, which the system closes the moment the program ends, and the
// message with it; the wait lets the user read it. A message written to a redirected
// output is not in the window, and the key prompt stays out of that file too. The end
// after the game shows nothing and never waits.
//
// The texts of this module do not go through the console's print statements: when
// standard output is the terminal they go onto the screen from the console position
// and move it on like printed text; when standard output is redirected they go there,
// with the platform's line end (output_sink.h) for each line end, and nothing of them
// reaches the screen.
//
// Not for: deciding that the run must end (the course selection and the services do
// that), or where a run-time error happened (run_time_error.h gives the place).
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
