// Any bytes a terminal may send, under every terminal description that the tests know
// (xterm, rxvt, putty, screen, linux, vt100, vt52 and one with no key strings at all)
// and in each kind of character set, decode into keys so that every byte is part of
// exactly one decoded key or of one undecodable run, nothing lost or read twice: each
// piece, decoded again alone, is the same key of the same length, and a key complete
// while more may follow is the same at the end of the input. A lone Esc is the Esc key
// (and is waited for), the keypad's application forms are the characters printed on
// its keys, a byte below 80h other than ESC is the PC key that delivers it, and a
// well-formed UTF-8 character is one key. The keys drive the line editor and its
// drawing without a crash, a read past a buffer, or an answer or a cursor that leaves
// its limits.
//
// The first input byte picks the description (bits 0 to 2), the character set (bits 3
// and 4, see kSets) and the screen size (bits 5 and 6), the second the
// position of the answer; the rest is what the terminal sends.
//
// The decoders and the cleared consoles are the same for every input, so they are
// built once. A decoder is immutable once built; each input starts from a copy of its
// newly built, cleared console, so nothing one input did reaches the next and every
// fault reproduces from its input alone.
//
// Code under test: platform/posix/key_decoder.cpp
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc_keys.h"
#include "platform/posix/key_decoder.h"
#include "platform/posix/user_locale.h"
#include "services/console/line_editor.h"
#include "services/console/text_console.h"
#include "tests/support/console_probe.h"
#include "tests/support/terminal_key_strings.h"

// A quarantine of freed memory of 16 MB still holds that of many inputs for the
// use-after-free checks, and keeps the allocator from touching new pages all the time,
// as the 256 MB one does.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// The kinds of character set: UTF-8; no set of one byte per character; ISO-8859-1 (the
// first 256 Unicode characters), with the bytes 80h to 9Fh no character of the set; and
// UTF-8 while a set of one byte per character is given too, which UTF-8 leaves unused.
constexpr size_t kSets = 4;
bool IsUtf8(size_t set) { return set == 0 || set == 3; }

// The characters of the bytes from 80h up, for the sets that have them.
std::optional<z27::posix::ByteCharacters> BytesOf(size_t set) {
  if (set < 2) return std::nullopt;
  z27::posix::ByteCharacters latin1{};
  for (size_t byte = 0x20; byte < latin1.size(); ++byte) latin1[byte] = char32_t(0x80 + byte);
  return latin1;
}

// Index: the description, times the kinds of character set, plus the kind.
const z27::posix::KeyDecoder& DecoderFor(uint8_t setup, bool& utf8) {
  static const std::vector<z27::posix::KeyDecoder> decoders = [] {
    std::vector<z27::posix::KeyDecoder> all;
    for (const z27::TerminalKeyStrings& terminal : z27::KnownTerminalKeyStrings()) {
      auto lookup = [&terminal](std::string_view name) {
        auto it = terminal.strings.find(name);
        return it == terminal.strings.end() ? std::string() : it->second;
      };
      for (size_t set = 0; set < kSets; ++set) all.emplace_back(lookup, IsUtf8(set), BytesOf(set));
    }
    return all;
  }();
  size_t terminal = (setup & 7) % z27::KnownTerminalKeyStrings().size();
  size_t set = (setup >> 3) & 3;
  utf8 = IsUtf8(set);
  return decoders[terminal * kSets + set];
}

z27::TextConsole ClearedConsole(int width, int height) {
  z27::TextConsole console(z27::ConsoleSetup{width, height, nullptr, nullptr});
  console.ClearScreen();
  return console;
}

// The console for this input, reset to the state of a newly built and cleared one.
// Index: bit 0 a 40-column screen, bit 1 a 4-row screen.
z27::TextConsole& ConsoleFor(size_t index) {
  static const std::array<z27::TextConsole, 4> cleared = {
      ClearedConsole(80, 25), ClearedConsole(40, 25), ClearedConsole(80, 4), ClearedConsole(40, 4)};
  static std::array<z27::TextConsole, 4> working = cleared;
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

// The key that a byte below 80h other than ESC is: the PC key that delivers it.
z27::PcKey SingleByteKey(uint8_t b) {
  switch (b) {
    case 0x00:
      return z27::key::kCtrl2;
    case 0x03:
      return z27::key::kCtrlC;
    case 0x08:
    case 0x7F:
      return z27::key::kBackspace;
    case 0x09:
      return z27::key::kTab;
    case 0x0A:
      return z27::key::kCtrlEnter;
    case 0x0D:
      return z27::key::kEnter;
    default:
      return z27::PcKey{b, 0};
  }
}

// The key of the application keypad that ESC O `final` (or ESC ? `final`) is, when it
// is one: the character printed on it, or Enter.
std::optional<z27::PcKey> KeypadKey(char final) {
  if (final >= 'p' && final <= 'y') return z27::PcKey{static_cast<uint8_t>('0' + final - 'p'), 0};
  switch (final) {
    case 'l':
      return z27::PcKey{',', 0};
    case 'm':
      return z27::PcKey{'-', 0};
    case 'n':
      return z27::PcKey{'.', 0};
    case 'k':
      return z27::PcKey{'+', 0};
    case 'j':
      return z27::PcKey{'*', 0};
    case 'o':
      return z27::PcKey{'/', 0};
    case 'X':
      return z27::PcKey{'=', 0};
    case 'M':
      return z27::key::kEnter;
    default:
      return std::nullopt;
  }
}

// The length of the well-formed UTF-8 character of two or more bytes that `bytes`
// begins with; 0 when it begins with none.
size_t Utf8Length(std::string_view bytes) {
  auto at = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  uint8_t first = at(0);
  size_t length = first >= 0xC2 && first <= 0xDF   ? 2
                  : first >= 0xE0 && first <= 0xEF ? 3
                  : first >= 0xF0 && first <= 0xF4 ? 4
                                                   : 0;
  if (length == 0 || bytes.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((at(i) & 0xC0) != 0x80) return 0;
  }
  // The code point: not overlong, no surrogate, at most U+10FFFF.
  uint32_t code = first & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) code = code << 6 | (at(i) & 0x3F);
  constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}

void CheckKey(const z27::posix::KeyDecoder& decoder, bool utf8, std::string_view bytes,
              const z27::posix::DecodedKey& decoded) {
  using z27::posix::KeyDecoder;
  Require(decoded.length >= 1 && decoded.length <= bytes.size());
  Require(decoded.length <= KeyDecoder::kMaxSequence);
  // The piece is a key by itself: what follows it does not change it.
  Require(decoder.Decode(bytes.substr(0, decoded.length), false) == decoded);
  auto first = static_cast<uint8_t>(bytes[0]);
  if (first == 0x1B) {
    if (bytes.size() == 1) {
      Require(decoded.key == z27::key::kEsc);
      Require(!decoder.Decode(bytes, true).has_value());  // the next byte may be on its way
    }
    if (bytes.size() >= 2 && bytes[1] == '\x1b') Require(decoded.key == z27::key::kEsc);
    if (bytes.size() >= 3 && (bytes[1] == 'O' || bytes[1] == '?')) {
      if (auto keypad = KeypadKey(bytes[2])) {
        Require(decoded == (z27::posix::DecodedKey{*keypad, 3}));
      }
    }
    return;
  }
  if (first < 0x80) {
    Require(decoded == (z27::posix::DecodedKey{SingleByteKey(first), 1}));
    return;
  }
  if (!utf8) {
    Require(decoded.length == 1);
  } else if (size_t length = Utf8Length(bytes); length > 0) {
    Require(decoded.length == length);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  uint8_t setup = data[0];
  std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  bool utf8 = false;
  const z27::posix::KeyDecoder& decoder = DecoderFor(setup, utf8);
  z27::TextConsole& console = ConsoleFor((setup >> 5) & 3);
  int width = console.Width();
  int height = console.Height();
  z27::ConsoleProbe::SetPosition(console, 1 + data[1] % (height - 1), 1 + data[1] * 5 % width);
  z27::LineEditor editor;
  z27::LineView view(console, true);
  view.Start();

  size_t count = 0;
  while (!bytes.empty()) {
    // A key that is complete while more may follow is the same key at the end of input.
    auto early = decoder.Decode(bytes, true);
    auto decoded = decoder.Decode(bytes, false);
    Require(decoded.has_value());
    if (early) Require(*early == *decoded);
    CheckKey(decoder, utf8, bytes, *decoded);
    Edit(editor, view, console, decoded->key, ++count);
    bytes.remove_prefix(decoded->length);
  }
  editor.PlaceGroup();
  view.Show(editor.Text(), editor.Cursor());
  CheckLimits(editor, console);
  return 0;
}
