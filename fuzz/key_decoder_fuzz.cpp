// Any bytes a terminal may send decode into keys, every byte is taken by exactly one
// key, and the keys drive the line editor and its drawing without a crash, a read
// past a buffer, or an answer or a cursor that leaves its limits.
//
// The first input byte picks the terminal (with or without key strings, UTF-8 or not)
// and the screen size; the rest is what the terminal sends.
//
// The four decoders and the four cleared consoles are the same for every input, so they
// are built once. The decoder is immutable once built; each input starts from a copy
// of its newly built, cleared console, so nothing one input did reaches the next and
// every fault reproduces from its input alone.
//
// Code under test: platform/posix/key_decoder.cpp
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "platform/posix/key_decoder.h"
#include "services/console/line_editor.h"
#include "services/console/text_console.h"
#include "tests/support/console_probe.h"

// A quarantine of freed memory of 16 MB still holds that of many inputs for the
// use-after-free checks, and keeps the allocator from touching new pages all the time,
// as the 256 MB one does.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

const std::map<std::string, std::string, std::less<>> kXterm = {
    {"kcuu1", "\x1bOA"},   {"kcub1", "\x1bOD"},    {"khome", "\x1bOH"}, {"kend", "\x1bOF"},
    {"kich1", "\x1b[2~"},  {"kdch1", "\x1b[3~"},   {"kf1", "\x1bOP"},   {"kf5", "\x1b[15~"},
    {"kf13", "\x1b[1;2P"}, {"kLFT5", "\x1b[1;5D"}, {"kcbt", "\x1b[Z"},  {"kent", "\x1bOM"},
};

z27::posix::KeyStringLookup Lookup(bool withStrings) {
  return [withStrings](std::string_view name) {
    if (!withStrings) return std::string();
    auto it = kXterm.find(name);
    return it == kXterm.end() ? std::string() : it->second;
  };
}

// Index: bit 0 the terminal has key strings, bit 1 it sends UTF-8.
const z27::posix::KeyDecoder& DecoderFor(uint8_t setup) {
  static const std::array<z27::posix::KeyDecoder, 4> decoders = {
      z27::posix::KeyDecoder(Lookup(false), false), z27::posix::KeyDecoder(Lookup(true), false),
      z27::posix::KeyDecoder(Lookup(false), true), z27::posix::KeyDecoder(Lookup(true), true)};
  return decoders[setup & 3];
}

z27::TextConsole ClearedConsole(int width, int height) {
  z27::TextConsole console(z27::ConsoleSetup{width, height, nullptr, nullptr});
  console.ClearScreen();
  return console;
}

// The console for this input, reset to the state of a newly built and cleared one.
// Index: bit 0 a 40-column screen, bit 1 a 4-row screen.
z27::TextConsole& ConsoleFor(uint8_t setup) {
  static const std::array<z27::TextConsole, 4> cleared = {
      ClearedConsole(80, 25), ClearedConsole(40, 25), ClearedConsole(80, 4), ClearedConsole(40, 4)};
  static std::array<z27::TextConsole, 4> working = cleared;
  size_t index = (setup >> 2) & 3;
  working[index] = cleared[index];
  return working[index];
}

void CheckLimits(const z27::LineEditor& editor, const z27::TextConsole& console) {
  Require(editor.Text().size() <= z27::LineEditor::kMaxLength);
  Require(editor.Cursor() <= editor.Text().size());
  Require(editor.Group().size() <= z27::LineEditor::kGroupLimit);
  Require(editor.Text().find('\0') == std::string::npos);
  Require(console.Position().row >= 1 && console.Position().row <= console.Height());
  Require(console.Position().column >= 1 && console.Position().column <= console.Width());
}

// One key as the answer input handles it; groups are placed after every third key so
// that groups of all lengths occur. Like the answer input, the line is shown again
// once the key has been acted on, not while a typed character waits in its group.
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
  if (editor.Group().empty()) view.Show(editor.Text(), editor.Cursor());
  CheckLimits(editor, console);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint8_t setup = data[0];
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const z27::posix::KeyDecoder& decoder = DecoderFor(setup);
  z27::TextConsole& console = ConsoleFor(setup);
  int width = console.Width();
  int height = console.Height();
  z27::ConsoleProbe::SetPosition(console, 1 + (setup >> 4) % (height - 1),
                                 1 + (setup >> 4) * 5 % width);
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
  editor.PlaceGroup();
  view.Show(editor.Text(), editor.Cursor());
  CheckLimits(editor, console);
  return 0;
}
