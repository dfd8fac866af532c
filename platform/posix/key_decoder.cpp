#include "platform/posix/key_decoder.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <utility>

#include "platform/posix/pc_charset.h"

namespace z27 {
namespace {

constexpr char kEsc = '\x1b';

// The keys of the PC keyboard that single bytes stand for.
constexpr PcKey kEscKey{0x1B, 0x01};
constexpr PcKey kEnterKey{0x0D, 0x1C};
constexpr PcKey kCtrlEnterKey{0x0A, 0x1C};
constexpr PcKey kBackspaceKey{0x08, 0x0E};
constexpr PcKey kTabKey{0x09, 0x0F};
constexpr PcKey kShiftTabKey{0x00, 0x0F};
constexpr PcKey kBreakKey{0x03, 0x2E};  // Ctrl-C
constexpr PcKey kCtrl2Key{0x00, 0x03};  // the NUL that Ctrl-2 (Ctrl-@) sends

// Which modifier a key was pressed with, as the PC tells them apart: Alt before Ctrl
// before Shift, as the BIOS gives one code per key and modifier.
enum Modifier { kPlain, kShift, kCtrl, kAlt };

// The xterm modifier parameter is 1 plus the bits Shift 1, Alt 2, Ctrl 4, Meta 8.
std::optional<Modifier> ModifierOf(int parameter) {
  if (parameter < 1 || parameter > 16) return std::nullopt;
  int bits = parameter - 1;
  if (bits & (2 | 8)) return kAlt;
  if (bits & 4) return kCtrl;
  if (bits & 1) return kShift;
  return kPlain;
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
    {'A', 0, 0, 0x48, 0x8D, 0x98, "kcuu1", "UP"},
    {'B', 0, 0, 0x50, 0x91, 0xA0, "kcud1", "DN"},
    {'C', 0, 0, 0x4D, 0x74, 0x9D, "kcuf1", "RIT"},
    {'D', 0, 0, 0x4B, 0x73, 0x9B, "kcub1", "LFT"},
    {'E', 0, 0, 0x4C, 0x8F, 0x4C, "kb2", nullptr},  // keypad 5 without Num Lock
    {'H', 1, 7, 0x47, 0x77, 0x97, "khome", "HOM"},
    {'F', 4, 8, 0x4F, 0x75, 0x9F, "kend", "END"},
    {0, 2, 0, 0x52, 0x92, 0xA2, "kich1", "IC"},
    {0, 3, 0, 0x53, 0x93, 0xA3, "kdch1", "DC"},
    {0, 5, 0, 0x49, 0x84, 0x99, "kpp", "PRV"},
    {0, 6, 0, 0x51, 0x76, 0xA1, "knp", "NXT"},
}};

PcKey PadCode(const PadKey& pad, Modifier modifier) {
  switch (modifier) {
    case kCtrl:
      return {0, pad.ctrl};
    case kAlt:
      return {0, pad.alt};
    default:
      return {0, pad.plain};
  }
}

// The function keys F1 to F12: SS3/CSI final of F1 to F4, the CSI n ~ number, and the
// scan codes plain, with Shift, with Ctrl and with Alt.
struct FunctionKey {
  char final;
  int tilde;
  std::array<uint8_t, 4> codes;
};

constexpr std::array<FunctionKey, 12> kFunctionKeys = {{
    {'P', 11, {0x3B, 0x54, 0x5E, 0x68}},
    {'Q', 12, {0x3C, 0x55, 0x5F, 0x69}},
    {'R', 13, {0x3D, 0x56, 0x60, 0x6A}},
    {'S', 14, {0x3E, 0x57, 0x61, 0x6B}},
    {0, 15, {0x3F, 0x58, 0x62, 0x6C}},
    {0, 17, {0x40, 0x59, 0x63, 0x6D}},
    {0, 18, {0x41, 0x5A, 0x64, 0x6E}},
    {0, 19, {0x42, 0x5B, 0x65, 0x6F}},
    {0, 20, {0x43, 0x5C, 0x66, 0x70}},
    {0, 21, {0x44, 0x5D, 0x67, 0x71}},
    {0, 23, {0x85, 0x87, 0x89, 0x8B}},
    {0, 24, {0x86, 0x88, 0x8A, 0x8C}},
}};

PcKey FunctionCode(const FunctionKey& key, Modifier modifier) {
  return {0, key.codes[static_cast<size_t>(modifier)]};
}

// The BIOS scan codes of the letter keys, a to z, which the Alt-letter keys deliver.
constexpr std::array<uint8_t, 26> kLetterScans = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Alt with a key that delivers no Alt code of its own (Alt-1 is 78h to Alt-= 83h).
std::optional<PcKey> AltKey(char c) {
  if (c >= 'a' && c <= 'z') return PcKey{0, kLetterScans[static_cast<size_t>(c - 'a')]};
  if (c >= 'A' && c <= 'Z') return PcKey{0, kLetterScans[static_cast<size_t>(c - 'A')]};
  if (c >= '1' && c <= '9') return PcKey{0, static_cast<uint8_t>(0x78 + (c - '1'))};
  if (c == '0') return PcKey{0, 0x81};
  if (c == '-') return PcKey{0, 0x82};
  if (c == '=') return PcKey{0, 0x83};
  return std::nullopt;
}

PcKey SingleByteKey(uint8_t b) {
  switch (b) {
    case 0x00:
      return kCtrl2Key;
    case 0x03:
      return kBreakKey;
    case 0x08:
    case 0x7F:
      return kBackspaceKey;
    case 0x09:
      return kTabKey;
    case 0x0A:
      return kCtrlEnterKey;
    case 0x0D:
      return kEnterKey;
    default:
      return {b, 0};
  }
}

// The keys of the application keypad that SS3 sends with a character of its own.
std::optional<PcKey> KeypadCharacter(char final) {
  if (final >= 'p' && final <= 'y') return PcKey{static_cast<uint8_t>('0' + (final - 'p')), 0};
  constexpr std::string_view kFinals = "jklmnoX";
  constexpr std::string_view kCharacters = "*+,-./=";
  size_t at = kFinals.find(final);
  if (at != std::string_view::npos) return PcKey{static_cast<uint8_t>(kCharacters[at]), 0};
  if (final == 'M') return kEnterKey;
  if (final == 'I') return kTabKey;
  return std::nullopt;
}

// The numeric parameters of a CSI or SS3 sequence: empty ones are -1. Nothing when the
// parameters hold anything but digits and semicolons (private forms, subparameters).
std::optional<std::vector<int>> Parameters(std::string_view text) {
  std::vector<int> values{-1};
  for (char c : text) {
    if (c == ';') {
      if (values.size() == 4) return std::nullopt;
      values.push_back(-1);
    } else if (c >= '0' && c <= '9') {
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
std::optional<PcKey> FinalKey(char final, Modifier modifier) {
  for (const PadKey& pad : kPadKeys) {
    if (pad.final == final) return PadCode(pad, modifier);
  }
  for (const FunctionKey& key : kFunctionKeys) {
    if (key.final == final) return FunctionCode(key, modifier);
  }
  return std::nullopt;
}

std::optional<PcKey> TildeKey(int number, Modifier modifier) {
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
  if (final == 'Z') return kShiftTabKey;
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

KeyDecoder::KeyDecoder(const KeyStringLookup& keyStrings, bool utf8) : utf8_(utf8) {
  auto fromDatabase = [&](const std::string& name, PcKey key) { Add(keyStrings(name), key); };
  for (const PadKey& pad : kPadKeys) {
    fromDatabase(pad.terminfo, PadCode(pad, kPlain));
    if (pad.extended == nullptr) continue;
    // kLFT is Shift-Left; kLFT3 to kLFT8 carry the xterm modifier number.
    fromDatabase(std::string("k") + pad.extended, PadCode(pad, kShift));
    for (int number = 3; number <= 8; ++number) {
      fromDatabase(std::string("k") + pad.extended + std::to_string(number),
                   PadCode(pad, *ModifierOf(number)));
    }
  }
  fromDatabase("kri", PadCode(kPadKeys[0], kShift));
  fromDatabase("kind", PadCode(kPadKeys[1], kShift));
  // kf1 to kf12 plain, then twelve each with Shift, Ctrl, Ctrl-Shift and Alt, and three
  // with Alt-Shift: the numbering of xterm's entries, which its relatives follow.
  constexpr std::array<Modifier, 6> kBlocks = {kPlain, kShift, kCtrl, kCtrl, kAlt, kAlt};
  for (int n = 1; n <= 63; ++n) {
    const FunctionKey& key = kFunctionKeys[static_cast<size_t>((n - 1) % 12)];
    fromDatabase("kf" + std::to_string(n),
                 FunctionCode(key, kBlocks[static_cast<size_t>((n - 1) / 12)]));
  }
  fromDatabase("kcbt", kShiftTabKey);
  fromDatabase("kent", kEnterKey);

  // Forms that no grammar below covers: the Linux console's F1 to F5 and rxvt's
  // modified keys (Shift-arrows ESC [ a, Ctrl-arrows ESC O a, $ Shift, ^ Ctrl, @ both).
  for (int i = 0; i < 5; ++i) {
    Add(std::string("\x1b[[") + static_cast<char>('A' + i), FunctionCode(kFunctionKeys[i], kPlain));
  }
  for (int i = 0; i < 4; ++i) {
    Add(std::string("\x1b[") + static_cast<char>('a' + i), PadCode(kPadKeys[i], kShift));
    Add(std::string("\x1bO") + static_cast<char>('a' + i), PadCode(kPadKeys[i], kCtrl));
  }
  for (int number = 1; number <= 24; ++number) {
    std::string start = "\x1b[" + std::to_string(number);
    constexpr std::array<std::pair<char, Modifier>, 3> kSuffixes = {
        {{'$', kShift}, {'^', kCtrl}, {'@', kCtrl}}};
    for (auto [suffix, modifier] : kSuffixes) {
      if (auto key = TildeKey(number, modifier)) Add(start + suffix, *key);
    }
  }
}

// Only multi-byte strings that begin with ESC are kept: single bytes are the same key
// on every terminal, and the database's kbs is Backspace anyway.
void KeyDecoder::Add(std::string bytes, PcKey key) {
  if (bytes.size() < 2 || bytes.size() > kMaxSequence || bytes[0] != kEsc) return;
  for (const Entry& entry : table_) {
    if (entry.bytes == bytes) return;  // the first key named for a string keeps it
  }
  table_.push_back(Entry{std::move(bytes), key});
}

std::optional<DecodedKey> KeyDecoder::Decode(std::string_view bytes, bool moreMayFollow) const {
  assert(!bytes.empty());
  auto first = static_cast<uint8_t>(bytes[0]);
  if (first == 0x1B) return DecodeEscape(bytes, moreMayFollow);
  if (first >= 0x80) {
    if (!utf8_) return DecodedKey{kKeyWithoutAction, 1};
    return DecodeUtf8(bytes, moreMayFollow);
  }
  return DecodedKey{SingleByteKey(first), 1};
}

std::optional<DecodedKey> KeyDecoder::DecodeEscape(std::string_view bytes,
                                                   bool moreMayFollow) const {
  if (bytes.size() == 1) {
    if (moreMayFollow) return std::nullopt;
    return DecodedKey{kEscKey, 1};
  }
  // The terminal's own strings first: the longest that the bytes begin with, unless
  // the bytes so far may still grow into a longer one.
  const Entry* best = nullptr;
  bool longerPossible = false;
  for (const Entry& entry : table_) {
    if (entry.bytes.size() > bytes.size()) {
      if (std::string_view(entry.bytes).starts_with(bytes)) longerPossible = true;
    } else if (bytes.starts_with(entry.bytes) &&
               (best == nullptr || entry.bytes.size() > best->bytes.size())) {
      best = &entry;
    }
  }
  if (longerPossible && moreMayFollow) return std::nullopt;
  if (best != nullptr) return DecodedKey{best->key, best->bytes.size()};

  char second = bytes[1];
  if (second == '[' || second == 'O') {
    Sequence sequence = ScanSequence(bytes);
    if (sequence.kind == Sequence::Incomplete && moreMayFollow) return std::nullopt;
    // ESC O with nothing that continues a sequence is Alt-O.
    if (second == 'O' && sequence.length == 2 && sequence.kind != Sequence::Complete) {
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
  return DecodedKey{kEscKey, 1};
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

}  // namespace z27
