#include "platform/posix/key_decoder.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <utility>

#include "platform/pc_charset.h"
#include "platform/pc_keys.h"

namespace z27::posix {
namespace {

constexpr char kEsc = '\x1b';

using M = KeyModifier;

// The xterm modifier parameter is 1 plus the bits Shift 1, Alt 2, Ctrl 4, Meta 8.
std::optional<KeyModifier> ModifierOf(int parameter) {
  if (parameter < 1 || parameter > 16) return std::nullopt;
  int bits = parameter - 1;
  if (bits & (2 | 8)) return M::Alt;
  if (bits & 4) return M::Ctrl;
  if (bits & 1) return M::Shift;
  return M::Plain;
}

// The cursor pad. Shift does not change these keys on the PC.
struct PadKey {
  char final;          // CSI / SS3 final byte, 0 for none
  int tilde1, tilde2;  // numbers of the CSI n ~ form, 0 for none
  uint8_t plain, ctrl, alt;
  const char* terminfo;  // the plain key's name
  const char* extended;  // the base of the modified names: kLFT, kLFT3, kLFT5, ...
};

constexpr std::array<PadKey, 11> kPadKeys = {{
    {'A', 0, 0, scan::kUp, scan::kCtrlUp, scan::kAltUp, "kcuu1", "UP"},
    {'B', 0, 0, scan::kDown, scan::kCtrlDown, scan::kAltDown, "kcud1", "DN"},
    {'C', 0, 0, scan::kRight, scan::kCtrlRight, scan::kAltRight, "kcuf1", "RIT"},
    {'D', 0, 0, scan::kLeft, scan::kCtrlLeft, scan::kAltLeft, "kcub1", "LFT"},
    // Keypad 5 without Num Lock; with Alt it gives its plain code.
    {'E', 0, 0, scan::kCenter, scan::kCtrlCenter, scan::kCenter, "kb2", nullptr},
    {'H', 1, 7, scan::kHome, scan::kCtrlHome, scan::kAltHome, "khome", "HOM"},
    {'F', 4, 8, scan::kEnd, scan::kCtrlEnd, scan::kAltEnd, "kend", "END"},
    {0, 2, 0, scan::kIns, scan::kCtrlIns, scan::kAltIns, "kich1", "IC"},
    {0, 3, 0, scan::kDel, scan::kCtrlDel, scan::kAltDel, "kdch1", "DC"},
    {0, 5, 0, scan::kPageUp, scan::kCtrlPageUp, scan::kAltPageUp, "kpp", "PRV"},
    {0, 6, 0, scan::kPageDown, scan::kCtrlPageDown, scan::kAltPageDown, "knp", "NXT"},
}};

PcKey PadCode(const PadKey& pad, KeyModifier modifier) {
  switch (modifier) {
    case M::Ctrl:
      return {character::kNone, pad.ctrl};
    case M::Alt:
      return {character::kNone, pad.alt};
    default:
      return {character::kNone, pad.plain};
  }
}

// The function keys F1 to F12: SS3/CSI final of F1 to F4 and the CSI n ~ number.
struct FunctionKey {
  int number;
  char final;
  int tilde;
};

constexpr std::array<FunctionKey, 12> kFunctionKeys = {{
    {1, 'P', 11},
    {2, 'Q', 12},
    {3, 'R', 13},
    {4, 'S', 14},
    {5, 0, 15},
    {6, 0, 17},
    {7, 0, 18},
    {8, 0, 19},
    {9, 0, 20},
    {10, 0, 21},
    {11, 0, 23},
    {12, 0, 24},
}};

PcKey FunctionCode(const FunctionKey& key, KeyModifier modifier) {
  return {character::kNone, FunctionKeyScan(key.number, modifier)};
}

// Alt with a key that delivers no Alt code of its own.
std::optional<PcKey> AltKey(char c) {
  if (c >= 'a' && c <= 'z')
    return PcKey{character::kNone, scan::Letter(static_cast<char>(c - 'a' + 'A'))};
  if (c >= 'A' && c <= 'Z') return PcKey{character::kNone, scan::Letter(c)};
  if (c >= '0' && c <= '9') return PcKey{character::kNone, scan::AltDigit(c)};
  if (c == '-') return PcKey{character::kNone, scan::kAltMinus};
  if (c == '=') return PcKey{character::kNone, scan::kAltEquals};
  return std::nullopt;
}

PcKey SingleByteKey(uint8_t b) {
  switch (b) {
    case character::kNone:
      return key::kCtrl2;
    case character::kCtrlC:
      return key::kCtrlC;
    case character::kBackspace:
    case character::kDelete:
      return key::kBackspace;
    case character::kTab:
      return key::kTab;
    case character::kLineFeed:
      return key::kCtrlEnter;
    case character::kCarriageReturn:
      return key::kEnter;
    default:
      return {b, 0};
  }
}

// The keys of the application keypad, by the final byte of their SS3 (or VT52 ESC ?)
// form: the characters printed on them, and Enter.
std::optional<PcKey> KeypadCharacter(char final) {
  if (final >= 'p' && final <= 'y') return PcKey{static_cast<uint8_t>('0' + (final - 'p')), 0};
  constexpr std::string_view kFinals = "jklmnoX";
  constexpr std::string_view kCharacters = "*+,-./=";
  size_t at = kFinals.find(final);
  if (at != std::string_view::npos) return PcKey{static_cast<uint8_t>(kCharacters[at]), 0};
  if (final == 'M') return key::kEnter;
  return std::nullopt;
}

// The numeric parameters of a CSI or SS3 sequence, from its parameter bytes (30h to
// 3Fh): empty ones are -1. Nothing when they hold anything but digits and semicolons
// (private forms, subparameters).
std::optional<std::vector<int>> Parameters(std::string_view text) {
  std::vector<int> values{-1};
  for (char c : text) {
    if (c == ';') {
      if (values.size() == 4) return std::nullopt;
      values.push_back(-1);
    } else if (c <= '9') {  // no parameter byte lies below '0'
      int& value = values.back();
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 9999) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  return values;
}

// The key that a cursor pad or function-key final stands for, with its modifier.
std::optional<PcKey> FinalKey(char final, KeyModifier modifier) {
  for (const PadKey& pad : kPadKeys) {
    if (pad.final == final) return PadCode(pad, modifier);
  }
  for (const FunctionKey& key : kFunctionKeys) {
    if (key.final == final) return FunctionCode(key, modifier);
  }
  return std::nullopt;
}

std::optional<PcKey> TildeKey(int number, KeyModifier modifier) {
  for (const PadKey& pad : kPadKeys) {
    if (number == pad.tilde1 || number == pad.tilde2) return PadCode(pad, modifier);
  }
  for (const FunctionKey& key : kFunctionKeys) {
    if (key.tilde == number) return FunctionCode(key, modifier);
  }
  return std::nullopt;
}

// CSI: parameters, final. Cursor pad and F1 to F4 carry the modifier as the second
// parameter after an empty or 1 first one; the numbered keys carry it after the number.
std::optional<PcKey> CsiKey(std::string_view parameters, char final) {
  auto values = Parameters(parameters);
  if (!values || values->size() > 2) return std::nullopt;
  int first = (*values)[0];
  int second = values->size() > 1 ? (*values)[1] : -1;
  auto modifier = ModifierOf(second < 0 ? 1 : second);
  if (!modifier) return std::nullopt;
  if (final == '~') return TildeKey(first, *modifier);
  if (first > 1) return std::nullopt;
  if (final == 'Z') return key::kShiftTab;
  return FinalKey(final, *modifier);
}

// SS3: an optional modifier (older xterms send ESC O 5 D), final.
std::optional<PcKey> Ss3Key(std::string_view parameters, char final) {
  auto values = Parameters(parameters);
  if (!values) return std::nullopt;
  int last = values->back();
  auto modifier = ModifierOf(last < 0 ? 1 : last);
  if (!modifier) return std::nullopt;
  if (auto key = FinalKey(final, *modifier)) return key;
  if (final == 'I') return key::kTab;  // the keypad Tab of some terminals
  return KeypadCharacter(final);
}

bool IsParameterByte(uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool IsIntermediateByte(uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool IsFinalByte(uint8_t b) { return b >= 0x40 && b <= 0x7E; }

// The shape of an escape sequence after its two introducing bytes: where its
// parameters end, whether intermediates follow, and where it ends.
struct Sequence {
  enum Kind { Complete, Incomplete, Broken } kind;
  size_t length;  // Complete: including the final; otherwise the bytes that belong to it
  size_t parametersEnd;
  bool intermediates;
};

Sequence ScanSequence(std::string_view bytes) {
  size_t i = 2;
  auto at = [&](size_t k) { return static_cast<uint8_t>(bytes[k]); };
  while (i < bytes.size() && i < KeyDecoder::kMaxSequence && IsParameterByte(at(i))) ++i;
  size_t parametersEnd = i;
  while (i < bytes.size() && i < KeyDecoder::kMaxSequence && IsIntermediateByte(at(i))) ++i;
  bool intermediates = i > parametersEnd;
  if (i >= KeyDecoder::kMaxSequence) return {Sequence::Broken, i, parametersEnd, intermediates};
  if (i == bytes.size()) return {Sequence::Incomplete, i, parametersEnd, intermediates};
  if (!IsFinalByte(at(i))) return {Sequence::Broken, i, parametersEnd, intermediates};
  return {Sequence::Complete, i + 1, parametersEnd, intermediates};
}

// The number of bytes of a UTF-8 character after its first byte, for the first bytes
// that can start one.
int ContinuationCount(uint8_t first) {
  if (first >= 0xC2 && first <= 0xDF) return 1;
  if (first >= 0xE0 && first <= 0xEF) return 2;
  if (first >= 0xF0 && first <= 0xF4) return 3;
  return -1;
}

}  // namespace

KeyDecoder::KeyDecoder(const KeyStringLookup& keyStrings, bool utf8,
                       const std::optional<ByteCharacters>& bytes)
    : keyStrings_(keyStrings), utf8_(utf8) {
  upperBytes_.fill(kKeyWithoutAction);
  if (bytes && !utf8) {
    for (size_t byte = 0; byte < upperBytes_.size(); ++byte) {
      auto code = (*bytes)[byte] != 0 ? UnicodeToPcCode((*bytes)[byte]) : std::nullopt;
      if (code) upperBytes_[byte] = PcKey{*code, 0};
    }
  }
}

void KeyDecoder::BuildTable() const {
  table_.reserve(128);
  strings_.reserve(1024);
  auto fromDatabase = [&](std::string_view name, PcKey key) {
    if (keyStrings_) Add(keyStrings_(name), key);
  };
  // The names are made in a buffer: k, the base, and one or two digits.
  char name[8] = {'k'};
  auto named = [&name](std::string_view base, int number) {
    size_t length = 1 + base.copy(name + 1, 4);
    if (number >= 10) name[length++] = static_cast<char>('0' + number / 10);
    if (number > 0) name[length++] = static_cast<char>('0' + number % 10);
    return std::string_view(name, length);
  };
  for (const PadKey& pad : kPadKeys) {
    fromDatabase(pad.terminfo, PadCode(pad, M::Plain));
    if (pad.extended == nullptr) continue;
    // kLFT is Shift-Left; kLFT3 to kLFT8 carry the xterm modifier number.
    fromDatabase(named(pad.extended, 0), PadCode(pad, M::Shift));
    for (int number = 3; number <= 8; ++number) {
      fromDatabase(named(pad.extended, number), PadCode(pad, *ModifierOf(number)));
    }
  }
  fromDatabase("kri", PadCode(kPadKeys[0], M::Shift));
  fromDatabase("kind", PadCode(kPadKeys[1], M::Shift));
  // kf1 to kf12 plain, then twelve each with Shift, Ctrl, Ctrl-Shift and Alt, and three
  // with Alt-Shift: the numbering of xterm's entries, which its relatives follow.
  constexpr std::array<KeyModifier, 6> kBlocks = {M::Plain, M::Shift, M::Ctrl,
                                                  M::Ctrl,  M::Alt,   M::Alt};
  for (int n = 1; n <= 63; ++n) {
    const FunctionKey& key = kFunctionKeys[static_cast<size_t>((n - 1) % 12)];
    fromDatabase(named("f", n), FunctionCode(key, kBlocks[static_cast<size_t>((n - 1) / 12)]));
  }
  fromDatabase("kcbt", key::kShiftTab);
  fromDatabase("kent", key::kEnter);

  // Forms that no grammar below covers: the Linux console's F1 to F5 and rxvt's
  // modified keys (Shift-arrows ESC [ a, Ctrl-arrows ESC O a, $ Shift, ^ Ctrl, @ both).
  for (size_t i = 0; i < 5; ++i) {
    const char console[] = {kEsc, '[', '[', static_cast<char>('A' + i)};
    Add(std::string_view(console, 4), FunctionCode(kFunctionKeys[i], M::Plain));
  }
  for (size_t i = 0; i < 4; ++i) {
    const char shifted[] = {kEsc, '[', static_cast<char>('a' + i)};
    const char controlled[] = {kEsc, 'O', static_cast<char>('a' + i)};
    Add(std::string_view(shifted, 3), PadCode(kPadKeys[i], M::Shift));
    Add(std::string_view(controlled, 3), PadCode(kPadKeys[i], M::Ctrl));
  }
  for (int number = 1; number <= 24; ++number) {
    char sequence[5] = {kEsc, '['};
    size_t length = 2;
    if (number >= 10) sequence[length++] = static_cast<char>('0' + number / 10);
    sequence[length++] = static_cast<char>('0' + number % 10);
    constexpr std::array<std::pair<char, KeyModifier>, 3> kSuffixes = {
        {{'$', M::Shift}, {'^', M::Ctrl}, {'@', M::Ctrl}}};
    for (auto [suffix, modifier] : kSuffixes) {
      sequence[length] = suffix;
      if (auto key = TildeKey(number, modifier)) Add(std::string_view(sequence, length + 1), *key);
    }
  }
  keyStrings_ = nullptr;
  built_ = true;
}

// Only multi-byte strings that begin with ESC are kept: single bytes are the same key
// on every terminal, and the database's kbs is Backspace anyway.
void KeyDecoder::Add(std::string_view bytes, PcKey key) const {
  if (bytes.size() < 2 || bytes.size() > kMaxSequence || bytes[0] != kEsc) return;
  table_.push_back(Entry{static_cast<uint16_t>(strings_.size()), static_cast<uint8_t>(bytes.size()),
                         bytes[1], bytes.size() > 2 ? bytes[2] : '\0', key});
  strings_.append(bytes);
}

std::optional<DecodedKey> KeyDecoder::Decode(std::string_view bytes, bool moreMayFollow) const {
  assert(!bytes.empty());
  auto first = static_cast<uint8_t>(bytes[0]);
  if (first == character::kEsc) return DecodeEscape(bytes, moreMayFollow);
  if (first >= 0x80) {
    if (!utf8_) return DecodedKey{upperBytes_[first - 0x80], 1};
    return DecodeUtf8(bytes, moreMayFollow);
  }
  return DecodedKey{SingleByteKey(first), 1};
}

std::optional<DecodedKey> KeyDecoder::DecodeEscape(std::string_view bytes,
                                                   bool moreMayFollow) const {
  if (bytes.size() == 1) {
    if (moreMayFollow) return std::nullopt;
    return DecodedKey{key::kEsc, 1};
  }
  // The application keypad before the terminal's own strings: vt100-class descriptions
  // name its bytes as other keys (kb2, kf0 to kf10), yet a digit typed on the keypad is
  // always that digit.
  char second = bytes[1];
  if (second == 'O' || second == '?') {
    // ESC ? alone may be the start of a VT52 keypad key (ESC O is waited for below).
    if (bytes.size() == 2 && second == '?' && moreMayFollow) return std::nullopt;
    if (bytes.size() >= 3) {
      if (auto key = KeypadCharacter(bytes[2])) return DecodedKey{*key, 3};
    }
  }
  if (!built_) BuildTable();
  // The terminal's own strings next: the longest that the bytes begin with, unless
  // the bytes so far may still grow into a longer one. Of equal strings the first named
  // keeps it.
  const Entry* best = nullptr;
  bool longerPossible = false;
  bool hasThird = bytes.size() > 2;
  char third = hasThird ? bytes[2] : '\0';
  for (const Entry& entry : table_) {
    // Every string is ESC and at least one more byte; most part from the bytes in
    // their second or third byte, and are passed over before whole strings are compared.
    if (entry.second != second) continue;
    if (hasThird && entry.length > 2 && entry.third != third) continue;
    std::string_view string = BytesOf(entry);
    if (string.size() > bytes.size()) {
      longerPossible = longerPossible || string.starts_with(bytes);
    } else if (bytes.starts_with(string) && (best == nullptr || string.size() > best->length)) {
      best = &entry;
    }
  }
  if (longerPossible && moreMayFollow) return std::nullopt;
  if (best != nullptr) return DecodedKey{best->key, best->length};

  if (second == '[' || second == 'O') {
    Sequence sequence = ScanSequence(bytes);
    if (sequence.kind == Sequence::Incomplete && moreMayFollow) return std::nullopt;
    // ESC O with nothing that continues a sequence is Alt-O (a complete one has a
    // final byte after the two).
    if (second == 'O' && sequence.length == 2) {
      return DecodedKey{*AltKey('O'), 2};
    }
    if (sequence.kind != Sequence::Complete || sequence.intermediates) {
      return DecodedKey{kKeyWithoutAction, sequence.length};
    }
    std::string_view parameters = bytes.substr(2, sequence.parametersEnd - 2);
    char final = bytes[sequence.length - 1];
    auto key = second == '[' ? CsiKey(parameters, final) : Ss3Key(parameters, final);
    return DecodedKey{key.value_or(kKeyWithoutAction), sequence.length};
  }
  if (auto key = AltKey(second)) return DecodedKey{*key, 2};
  // Alt with another printable character has no PC code.
  if (second >= 0x20 && second <= 0x7E) return DecodedKey{kKeyWithoutAction, 2};
  // Before a control character, another ESC or a non-ASCII byte the ESC stands alone:
  // it is the Esc key, and what follows is a key of its own.
  return DecodedKey{key::kEsc, 1};
}

std::optional<DecodedKey> KeyDecoder::DecodeUtf8(std::string_view bytes, bool moreMayFollow) const {
  auto first = static_cast<uint8_t>(bytes[0]);
  int count = ContinuationCount(first);
  if (count < 0) return DecodedKey{kKeyWithoutAction, 1};
  char32_t character = first & (0x3F >> count);
  for (int k = 1; k <= count; ++k) {
    if (static_cast<size_t>(k) >= bytes.size()) {
      if (moreMayFollow) return std::nullopt;
      return DecodedKey{kKeyWithoutAction, bytes.size()};
    }
    auto b = static_cast<uint8_t>(bytes[static_cast<size_t>(k)]);
    // The second byte's range also rules out overlong forms, surrogates and code
    // points beyond U+10FFFF.
    uint8_t low = 0x80, high = 0xBF;
    if (k == 1) {
      if (first == 0xE0) low = 0xA0;
      if (first == 0xED) high = 0x9F;
      if (first == 0xF0) low = 0x90;
      if (first == 0xF4) high = 0x8F;
    }
    if (b < low || b > high) return DecodedKey{kKeyWithoutAction, static_cast<size_t>(k)};
    character = (character << 6) | (b & 0x3F);
  }
  auto code = UnicodeToPcCode(character);
  PcKey key = code ? PcKey{*code, 0} : kKeyWithoutAction;
  return DecodedKey{key, static_cast<size_t>(count + 1)};
}

}  // namespace z27::posix
