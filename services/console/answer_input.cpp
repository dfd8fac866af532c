#include "services/console/answer_input.h"

#include <cassert>

#include "platform/pc_keys.h"
#include "services/console/answer_item.h"
#include "services/errors/run_time_error.h"

namespace z27 {
namespace {

// The text never holds a NUL byte: one read from redirected input is placed as FEh.
constexpr uint8_t kNulReplacement = 0xFE;

}  // namespace

AnswerInput::AnswerInput(TextConsole& console, KeySource* keys, ByteSource* redirectedInput)
    : console_(console), keys_(keys), input_(redirectedInput) {
  assert((keys == nullptr) != (redirectedInput == nullptr));
}

std::string AnswerInput::ReadAnswer(std::string_view prompt, std::source_location where) {
  ServiceCall call(where);
  for (;;) {
    console_.PrintText(prompt);
    std::string line = EditLine();
    EndLine(line);
    if (auto item = TakeAnswerItem(line)) return *item;
    // The answer's line is ended already, so an empty row stands above the message.
    console_.NewLine();
    console_.PrintText("Redo from start");
    console_.NewLine();
  }
}

// Edits one line until Enter and gives its whole text, wherever the cursor stands.
std::string AnswerInput::EditLine() {
  LineEditor editor;
  LineView view(console_, ShowsTyping());
  view.Start();
  for (;;) {
    view.Show(editor.Text(), editor.Cursor());
    PcKey key = keys_ != nullptr ? WaitForKey(editor) : NextRedirectedKey(editor, view);
    Outcome outcome = Handle(key, editor, view);
    // Characters typed while further keys are waiting join the group.
    while (outcome == Outcome::Editing && !editor.Group().empty() && !editor.GroupFull() &&
           MoreTyped()) {
      outcome = NextKeyOfGroup(editor, view);
    }
    if (outcome == Outcome::LineEnded) {
      view.Show(editor.Text(), editor.Cursor());
      // The LF of a CR LF line end is taken now where it is there already, so that the
      // game reads the line after the answer and not the rest of its line end. (Only a
      // byte of redirected input is after a CR.)
      if (afterCarriageReturn_ && input_->TakeWaitingLineFeed()) {
        afterCarriageReturn_ = false;
      }
      return editor.Text();
    }
    PlaceGroup(editor);
  }
}

AnswerInput::Outcome AnswerInput::NextKeyOfGroup(LineEditor& editor, LineView& view) {
  PcKey key = keys_ != nullptr ? keys_->ReadKey() : NextRedirectedKey(editor, view);
  return Handle(key, editor, view);
}

AnswerInput::Outcome AnswerInput::Handle(PcKey key, LineEditor& editor, LineView& view) {
  EditAction action = ActionOf(key);
  if (action == EditAction::Place) {
    editor.AddToGroup(key.character);
    return Outcome::Editing;
  }
  Beep(editor.Apply(action));
  switch (action) {
    case EditAction::Enter:
      return Outcome::LineEnded;
    case EditAction::Break:
      view.Show(editor.Text(), editor.Text().size());
      console_.HideCursor();
      throw BreakRequested{};
    case EditAction::ToggleKeyLine:
      console_.ToggleKeyLine();
      return Outcome::Editing;
    default:
      return Outcome::Editing;
  }
}

void AnswerInput::PlaceGroup(LineEditor& editor) {
  if (!editor.Group().empty() && !editor.PlaceGroup()) Beep(1);
}

// Shows the screen and the cursor in the shape of the mode, and waits; while the key
// is handled the cursor is hidden.
PcKey AnswerInput::WaitForKey(const LineEditor& editor) {
  console_.ShowCursor(editor.InsertMode() ? CursorShape::Block : CursorShape::Underline);
  console_.Present();
  PcKey key = keys_->ReadKey();
  console_.HideCursor();
  return key;
}

bool AnswerInput::MoreTyped() { return keys_ == nullptr || keys_->KeyWaiting(); }

// The next byte of standard input as a key without a scan code. A line ends at CR or
// LF; the LF of a CR LF pair is skipped (when it was not there yet as the line ended).
// At the end of the input the cursor goes to
// the end of the text typed so far and the run stops with error 62.
PcKey AnswerInput::NextRedirectedKey(LineEditor& editor, LineView& view) {
  if (editor.Group().empty()) console_.Present();
  for (;;) {
    std::optional<uint8_t> byte = input_->ReadByte();
    if (!byte) {
      PlaceGroup(editor);
      view.Show(editor.Text(), editor.Text().size());
      console_.Present();
      RunTimeError(errors::kInputPastEndOfFile);
    }
    bool afterCarriageReturn = afterCarriageReturn_;
    afterCarriageReturn_ = *byte == character::kCarriageReturn;
    if (*byte == character::kLineFeed) {
      if (afterCarriageReturn) continue;
      return PcKey{character::kCarriageReturn, 0};
    }
    return PcKey{*byte == 0 ? kNulReplacement : *byte, 0};
  }
}

// Ends the answer's line from the row the cursor stands on. Redirected standard output
// also gets the whole answer and the line end, unless the terminal that it is has shown
// them already (a teletype echoes what is typed); the screen then gets its own new line
// when it showed what was typed from the keyboard.
void AnswerInput::EndLine(const std::string& line) {
  console_.HideCursor();
  if (!console_.OutputRedirected()) {
    console_.NewLine();
    return;
  }
  if (input_ != nullptr && input_->EchoedOnOutput()) {
    console_.LineEndedByEcho();
    return;
  }
  console_.WriteMessage(line);
  console_.NewLine();
  if (keys_ != nullptr) console_.NewLineOnScreen();
}

void AnswerInput::Beep(int times) {
  for (int i = 0; i < times; ++i) console_.Bell();
}

// What is typed appears on the screen unless both standard input and standard output
// are redirected.
bool AnswerInput::ShowsTyping() const { return keys_ != nullptr || !console_.OutputRedirected(); }

}  // namespace z27
