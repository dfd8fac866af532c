// Any bytes a terminal may send decode into keys, every byte is taken by exactly one
// key, and the keys drive the line editor and its drawing without a crash, a read
// past a buffer, or an answer or a cursor that leaves its limits.
//
// The first input byte picks the terminal (with or without key strings, UTF-8 or not)
// and the screen size; the rest is what the terminal sends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "platform/posix/key_decoder.h"
#include "services/console/line_editor.h"
#include "services/console/text_console.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

const std::map<std::string, std::string, std::less<>> kXterm = {
    {"kcuu1", "\x1bOA"},   {"kcub1", "\x1bOD"},    {"khome", "\x1bOH"}, {"kend", "\x1bOF"},
    {"kich1", "\x1b[2~"},  {"kdch1", "\x1b[3~"},   {"kf1", "\x1bOP"},   {"kf5", "\x1b[15~"},
    {"kf13", "\x1b[1;2P"}, {"kLFT5", "\x1b[1;5D"}, {"kcbt", "\x1b[Z"},  {"kent", "\x1bOM"},
};

z27::KeyStringLookup Lookup(bool withStrings) {
  return [withStrings](std::string_view name) {
    if (!withStrings) return std::string();
    auto it = kXterm.find(name);
    return it == kXterm.end() ? std::string() : it->second;
  };
}

// One key as the answer input handles it; groups are placed after every third key so
// that groups of all lengths occur.
void Edit(z27::LineEditor& editor, z27::LineView& view, const z27::TextConsole& console,
          z27::PcKey key, size_t count) {
  z27::EditAction action = z27::ActionOf(key);
  Require(action <= z27::EditAction::Ignore);
  if (action == z27::EditAction::Place) {
    if (editor.GroupFull()) editor.PlaceGroup();
    editor.AddToGroup(key.character);
  } else {
    editor.Apply(action);
  }
  if (count % 3 == 0 || editor.GroupFull()) editor.PlaceGroup();
  view.Show(editor.Text(), editor.Cursor());
  Require(editor.Text().size() <= z27::LineEditor::kMaxLength);
  Require(editor.Cursor() <= editor.Text().size());
  Require(editor.Group().size() <= z27::LineEditor::kGroupLimit);
  Require(editor.Text().find('\0') == std::string::npos);
  Require(console.Row() >= 1 && console.Row() <= console.Height());
  Require(console.Column() >= 1 && console.Column() <= console.Width());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint8_t setup = data[0];
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  z27::posix::KeyDecoder decoder(Lookup(setup & 1), (setup & 2) != 0);

  int width = setup & 4 ? 40 : 80;
  int height = setup & 8 ? 4 : 25;
  z27::TextConsole console(z27::ConsoleSetup{width, height, nullptr, nullptr});
  console.ClearScreen();
  console.SetPosition(1 + (setup >> 4) % (height - 1), 1 + (setup >> 4) * 5 % width);
  z27::LineEditor editor;
  z27::LineView view(console, true);
  view.Start();

  size_t count = 0;
  while (!bytes.empty()) {
    // A key that is complete while more may follow is the same key at the end of input.
    auto early = decoder.Decode(bytes, true);
    auto decoded = decoder.Decode(bytes, false);
    Require(decoded.has_value());
    Require(decoded->length >= 1 && decoded->length <= bytes.size());
    Require(decoded->length <= z27::posix::KeyDecoder::kMaxSequence);
    if (early) Require(*early == *decoded);
    Edit(editor, view, console, decoded->key, ++count);
    bytes.remove_prefix(decoded->length);
  }
  return 0;
}
