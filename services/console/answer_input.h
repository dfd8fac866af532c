// AnswerInput: the console's only input operation, ReadAnswer. It shows the prompt,
// lets the user type and edit one line (line_editor.h), ends the line on the screen
// and takes the one item out of it (answer_item.h); a line of more than one item is
// refused with "Redo from start" and asked for again.
//
// Keys come from the keyboard (a KeySource) or, when standard input is redirected,
// bytes from standard input (a ByteSource) stand for keys without a scan code. Typed
// characters are gathered into groups of up to 16 while further keys are already
// waiting and placed with one screen update; with redirected input groups end only
// at 16 characters or at an editing character.
//
// A break key ends the run: ReadAnswer throws BreakRequested, which the program's entry
// answers with StopOnBreak. The end of redirected input before a line end is run-time
// error 62.
#pragma once

#include <source_location>
#include <string>
#include <string_view>

#include "platform/key_source.h"
#include "services/console/line_editor.h"
#include "services/console/text_console.h"

namespace z27 {

class AnswerInput {
 public:
  // keys: the keyboard; nullptr when standard input is redirected.
  // redirectedInput: standard input; nullptr when it is the terminal.
  // REQUIRES: exactly one of keys and redirectedInput is given. All three outlive this.
  AnswerInput(TextConsole& console, KeySource* keys, ByteSource* redirectedInput);

  // Writes the prompt at the cursor and reads one answer line. Returns its item (0 to
  // 255 bytes, letter case unchanged) after Enter, once the console has started a new
  // line. Does not return on a break key (throws BreakRequested, the cursor at the end
  // of the typed text) nor at the end of redirected input (run-time error 62, "Input
  // past end of file", at the place of the call).
  std::string ReadAnswer(std::string_view prompt,
                         std::source_location where = std::source_location::current());

 private:
  enum class Outcome { Editing, LineEnded };

  std::string EditLine();
  Outcome NextKeyOfGroup(LineEditor& editor, LineView& view);
  Outcome Handle(PcKey key, LineEditor& editor, LineView& view);
  void PlaceGroup(LineEditor& editor);
  PcKey WaitForKey(const LineEditor& editor);
  bool MoreTyped();
  PcKey NextRedirectedKey(LineEditor& editor, LineView& view);
  void EndLine(const std::string& line);
  void Beep(int times);
  bool ShowsTyping() const;

  TextConsole& console_;
  KeySource* keys_;
  ByteSource* input_;
  bool afterCarriageReturn_ = false;  // the last byte of redirected input was a CR
};

}  // namespace z27
