#include "platform/posix/key_decoder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>

#include "platform/pc_keys.h"
#include "platform/posix/terminfo_description.h"

namespace z27::posix {
namespace {

using Strings = std::map<std::string, std::string, std::less<>>;

// Key strings as the terminal database gives them for three kinds of terminal.
const Strings kXterm = {
    {"kcuu1", "\x1bOA"},   {"kcud1", "\x1bOB"},   {"kcuf1", "\x1bOC"},    {"kcub1", "\x1bOD"},
    {"khome", "\x1bOH"},   {"kend", "\x1bOF"},    {"kich1", "\x1b[2~"},   {"kdch1", "\x1b[3~"},
    {"kpp", "\x1b[5~"},    {"knp", "\x1b[6~"},    {"kf1", "\x1bOP"},      {"kf2", "\x1bOQ"},
    {"kf5", "\x1b[15~"},   {"kf11", "\x1b[23~"},  {"kf12", "\x1b[24~"},   {"kf13", "\x1b[1;2P"},
    {"kf25", "\x1b[1;5P"}, {"kf49", "\x1b[1;3P"}, {"kLFT5", "\x1b[1;5D"}, {"kcbt", "\x1b[Z"},
    {"kent", "\x1bOM"},
};
// The arrows are CSI strings here ("\x1b[A") where kXterm has SS3 ones ("\x1bOA"). F1 is
// "\x1b[[A", which needs an entry in the trie: the CSI grammar would take the second "[" as the
// final byte, end after three bytes and leave "A" as a key of its own.
const Strings kLinux = {
    {"kcuu1", "\x1b[A"},  {"kcub1", "\x1b[D"},  {"khome", "\x1b[1~"}, {"kend", "\x1b[4~"},
    {"kich1", "\x1b[2~"}, {"kdch1", "\x1b[3~"}, {"kf1", "\x1b[[A"},   {"kf5", "\x1b[[E"},
    {"kf6", "\x1b[17~"},  {"kf11", "\x1b[23~"},
};
// These F5 and F10 strings collide with the application keypad. Without the database entry
// "\x1bOx" would be the character "8", as "x" is eight after "p"; the entry wins because the trie
// is searched before the SS3 grammar.
const Strings kVt100 = {
    {"kcuu1", "\x1bOA"}, {"kcub1", "\x1bOD"}, {"kf1", "\x1bOP"},
    {"kf5", "\x1bOt"},   {"kf10", "\x1bOx"},
};
// Each lookup in this map gives an empty string, which the decoder drops as shorter than two
// bytes. The trie then holds just the forms that BuildTable adds by itself.
const Strings kNone = {};

// The function keeps a reference to the map, and the decoder calls it only when the first escape
// sequence needs the table. The map must therefore outlive that moment, so pass one of the
// constants above and not a temporary.
KeyStringLookup LookupIn(const Strings& strings) {
  return [&strings](std::string_view name) {
    // std::less<> in the map's type lets find take the string_view as it is, without a std::string
    // made for each lookup.
    auto it = strings.find(name);
    return it == strings.end() ? std::string() : it->second;
  };
}

struct Case {
  const char* terminal;
  // Selects the key strings for the case; the terminal's name beside it serves only the failure
  // messages.
  const Strings* strings;
  // A std::string and not a char pointer, because one case is a single zero byte, which a C string
  // could not hold.
  std::string bytes;
  PcKey key;
  // May be less than the size of the bytes: "\x1b[99~x" has six, of which the sequence takes five
  // and "x" is left for the next key.
  size_t length;
};

// Every case is decoded as a whole buffer with nothing more to come; the bytes after
// `length` belong to the next key.
const Case kCases[] = {
    // Single bytes.
    {"xterm", &kXterm, "a", {'a', 0}, 1},
    {"xterm", &kXterm, "\r", key::kEnter, 1},
    {"xterm", &kXterm, "\n", key::kCtrlEnter, 1},
    {"xterm", &kXterm, "\x7f", key::kBackspace, 1},
    {"xterm", &kXterm, "\x08", key::kBackspace, 1},
    {"xterm", &kXterm, "\t", key::kTab, 1},
    {"xterm", &kXterm, "\x03", key::kCtrlC, 1},
    {"xterm", &kXterm, std::string(1, '\0'), key::kCtrl2, 1},
    {"xterm", &kXterm, "\x14", {0x14, 0}, 1},
    {"xterm", &kXterm, "\x1b", key::kEsc, 1},
    // From the terminal database.
    {"xterm", &kXterm, "\x1bOA", PcKey{0, scan::kUp}, 3},
    {"xterm", &kXterm, "\x1bOD", PcKey{0, scan::kLeft}, 3},
    {"xterm", &kXterm, "\x1bOH", PcKey{0, scan::kHome}, 3},
    {"xterm", &kXterm, "\x1bOF", PcKey{0, scan::kEnd}, 3},
    {"xterm", &kXterm, "\x1b[2~", PcKey{0, scan::kIns}, 4},
    {"xterm", &kXterm, "\x1b[3~", PcKey{0, scan::kDel}, 4},
    {"xterm", &kXterm, "\x1bOP", PcKey{0, scan::kF1}, 3},
    {"xterm", &kXterm, "\x1b[1;2P", PcKey{0, FunctionKeyScan(1, KeyModifier::Shift)}, 6},
    {"xterm", &kXterm, "\x1b[1;5P", PcKey{0, FunctionKeyScan(1, KeyModifier::Ctrl)}, 6},
    {"xterm", &kXterm, "\x1b[1;3P", PcKey{0, FunctionKeyScan(1, KeyModifier::Alt)}, 6},
    {"xterm", &kXterm, "\x1b[23~", PcKey{0, scan::kF11}, 5},
    {"xterm", &kXterm, "\x1b[24~", PcKey{0, scan::kF12}, 5},
    {"xterm", &kXterm, "\x1b[1;5D", PcKey{0, scan::kCtrlLeft}, 6},
    {"xterm", &kXterm, "\x1b[Z", key::kShiftTab, 3},
    {"xterm", &kXterm, "\x1bOM", key::kEnter, 3},
    // xterm forms the database does not list: the normal cursor mode and modifiers.
    {"xterm", &kXterm, "\x1b[A", PcKey{0, scan::kUp}, 3},
    {"xterm", &kXterm, "\x1b[D", PcKey{0, scan::kLeft}, 3},
    {"xterm", &kXterm, "\x1b[C", PcKey{0, scan::kRight}, 3},
    {"xterm", &kXterm, "\x1b[H", PcKey{0, scan::kHome}, 3},
    {"xterm", &kXterm, "\x1b[1;5C", PcKey{0, scan::kCtrlRight}, 6},
    {"xterm", &kXterm, "\x1b[1;5F", PcKey{0, scan::kCtrlEnd}, 6},
    {"xterm", &kXterm, "\x1b[1;5H", PcKey{0, scan::kCtrlHome}, 6},
    {"xterm", &kXterm, "\x1b[1;2D", PcKey{0, scan::kLeft}, 6},
    {"xterm", &kXterm, "\x1b[1;6D", PcKey{0, scan::kCtrlLeft}, 6},
    {"xterm", &kXterm, "\x1b[1;3D", PcKey{0, scan::kAltLeft}, 6},
    {"xterm", &kXterm, "\x1b[5;5~", PcKey{0, scan::kCtrlPageUp}, 6},
    {"xterm", &kXterm, "\x1b[6;5~", PcKey{0, scan::kCtrlPageDown}, 6},
    {"xterm", &kXterm, "\x1b[3;5~", PcKey{0, scan::kCtrlDel}, 6},
    {"xterm", &kXterm, "\x1b[15;2~", PcKey{0, FunctionKeyScan(5, KeyModifier::Shift)}, 7},
    {"xterm", &kXterm, "\x1b[21~", PcKey{0, scan::kF10}, 5},
    {"xterm", &kXterm, "\x1b[23;2~", PcKey{0, FunctionKeyScan(11, KeyModifier::Shift)}, 7},
    {"xterm", &kXterm, "\x1b[24;2~", PcKey{0, FunctionKeyScan(12, KeyModifier::Shift)}, 7},
    {"xterm", &kXterm, "\x1b[23;5~", PcKey{0, FunctionKeyScan(11, KeyModifier::Ctrl)}, 7},
    {"xterm", &kXterm, "\x1b[24;5~", PcKey{0, FunctionKeyScan(12, KeyModifier::Ctrl)}, 7},
    {"xterm", &kXterm, "\x1b[23;3~", PcKey{0, FunctionKeyScan(11, KeyModifier::Alt)}, 7},
    {"xterm", &kXterm, "\x1b[24;3~", PcKey{0, FunctionKeyScan(12, KeyModifier::Alt)}, 7},
    {"xterm", &kXterm, "\x1b[1;2A", PcKey{0, scan::kUp}, 6},
    {"xterm", &kXterm, "\x1b[1;5B", PcKey{0, scan::kCtrlDown}, 6},
    // SS3 forms.
    {"xterm", &kXterm, "\x1bOQ", PcKey{0, scan::kF1 + 1}, 3},
    {"xterm", &kXterm, "\x1bOS", PcKey{0, scan::kF1 + 3}, 3},
    {"xterm", &kXterm, "\x1bO5D", PcKey{0, scan::kCtrlLeft}, 4},
    {"xterm", &kXterm, "\x1bOo", {'/', 0}, 3},
    {"xterm", &kXterm, "\x1bOq", {'1', 0}, 3},
    // Alt-letter and Alt-digit keys.
    {"xterm", &kXterm,
     "\x1b"
     "a",
     PcKey{0, scan::Letter('A')}, 2},
    {"xterm", &kXterm, "\x1bZ", PcKey{0, scan::Letter('Z')}, 2},
    {"xterm", &kXterm, "\x1bO", PcKey{0, scan::Letter('O')}, 2},
    {"xterm", &kXterm,
     "\x1b"
     "1",
     PcKey{0, scan::kAlt1}, 2},
    {"xterm", &kXterm, "\x1b=", PcKey{0, scan::kAltEquals}, 2},
    // Esc before another key stands alone.
    {"xterm", &kXterm, "\x1b\x1b[A", key::kEsc, 1},
    {"xterm", &kXterm, "\x1b\r", key::kEsc, 1},
    // Unknown sequences are swallowed whole.
    {"xterm", &kXterm, "\x1b[99~x", kKeyWithoutAction, 5},
    {"xterm", &kXterm, "\x1b[?1;2cx", kKeyWithoutAction, 7},
    {"xterm", &kXterm, "\x1b[200~", kKeyWithoutAction, 6},
    {"xterm", &kXterm, "\x1b[1;5", kKeyWithoutAction, 5},
    {"xterm", &kXterm, "\x1b[1;\r", kKeyWithoutAction, 4},
    {"xterm", &kXterm, "\x1b[", kKeyWithoutAction, 2},
    {"xterm", &kXterm, "\x1b!", kKeyWithoutAction, 2},
    // ESC ? before anything but a VT52 keypad key is Alt-? and the key after it.
    {"xterm", &kXterm, "\x1b?", kKeyWithoutAction, 2},
    {"xterm", &kXterm, "\x1b?a", kKeyWithoutAction, 2},
    {"xterm", &kXterm, "\x1b?\x1b", kKeyWithoutAction, 2},
    {"xterm", &kXterm, "\x1b[" + std::string(40, '1') + "~", kKeyWithoutAction, 32},
    // UTF-8 characters as their PC codes.
    {"xterm", &kXterm, "\xc3\xa9", {0x82, 0}, 2},                  // é
    {"xterm", &kXterm, "\xe2\x94\x82", {0xB3, 0}, 3},              // │
    {"xterm", &kXterm, "\xe2\x98\xba", {0x01, 0}, 3},              // ☺
    {"xterm", &kXterm, "\xe2\x82\xac", kKeyWithoutAction, 3},      // €: not in the set
    {"xterm", &kXterm, "\xf0\x9f\x98\x80", kKeyWithoutAction, 4},  // an emoji
    {"xterm", &kXterm, "\xc3", kKeyWithoutAction, 1},
    {"xterm", &kXterm,
     "\xc3"
     "a",
     kKeyWithoutAction, 1},
    {"xterm", &kXterm,
     "\xe2\x94"
     "a",
     kKeyWithoutAction, 2},
    {"xterm", &kXterm, "\xc0\x80", kKeyWithoutAction, 1},      // overlong
    {"xterm", &kXterm, "\xed\xa0\x80", kKeyWithoutAction, 1},  // surrogate
    {"xterm", &kXterm, "\xff", kKeyWithoutAction, 1},
    // The Linux console.
    {"linux", &kLinux, "\x1b[A", PcKey{0, scan::kUp}, 3},
    {"linux", &kLinux, "\x1b[1~", PcKey{0, scan::kHome}, 4},
    {"linux", &kLinux, "\x1b[4~", PcKey{0, scan::kEnd}, 4},
    {"linux", &kLinux, "\x1b[[A", PcKey{0, scan::kF1}, 4},
    {"linux", &kLinux, "\x1b[[E", PcKey{0, scan::kF1 + 4}, 4},
    {"linux", &kLinux, "\x1b[17~", PcKey{0, scan::kF1 + 5}, 5},
    {"linux", &kLinux, "\x1b[1;5D", PcKey{0, scan::kCtrlLeft}, 6},
    // A vt100 names its keypad 4 and 8 F5 and F10; they are the digits all the same.
    {"vt100", &kVt100, "\x1bOt", {'4', 0}, 3},
    {"vt100", &kVt100, "\x1bOx", {'8', 0}, 3},
    {"vt100", &kVt100, "\x1bOD", PcKey{0, scan::kLeft}, 3},
    {"vt100", &kVt100, "\x1b[D", PcKey{0, scan::kLeft}, 3},
    // No database at all: the xterm and rxvt forms still work.
    {"none", &kNone, "\x1bOA", PcKey{0, scan::kUp}, 3},
    {"none", &kNone, "\x1bOt", {'4', 0}, 3},
    {"none", &kNone, "\x1b[[B", PcKey{0, scan::kF1 + 1}, 4},
    {"none", &kNone, "\x1b[7~", PcKey{0, scan::kHome}, 4},
    {"none", &kNone, "\x1b[8^", PcKey{0, scan::kCtrlEnd}, 4},
    {"none", &kNone, "\x1b[3$", PcKey{0, scan::kDel}, 4},
    {"none", &kNone, "\x1bOd", PcKey{0, scan::kCtrlLeft}, 3},
    {"none", &kNone, "\x1b[c", PcKey{0, scan::kRight}, 3},
};

// Makes bytes readable in failure messages; a raw ESC sequence would act on the terminal that
// shows the message.
std::string Printable(const std::string& bytes) {
  std::string out;
  for (char byte : bytes) {
    // Where char is signed, the byte C3h would be negative, and %x would print it as ffffffc3
    // instead of c3.
    auto c = static_cast<unsigned char>(byte);
    if (c < 0x20 || c >= 0x7F) {
      // A backslash, an "x", two digits and the closing zero take five of the eight characters.
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The same bytes can reach the same key by different ways. "\x1b[1;5D" is a database string
// (kLFT5) for xterm, but for linux the trie stops at ";" and the CSI grammar decides: parameter 5
// less 1 is 4, the Ctrl bit, and "D" is Left, so Ctrl-Left.
TEST(KeyDecoderTest, DecodesTheKeysOfEachTerminal) {
  for (const Case& c : kCases) {
    // The decoder builds its table once and keeps it, so another set of strings needs another
    // decoder.
    KeyDecoder decoder(LookupIn(*c.strings), /*utf8=*/true);
    auto decoded = decoder.Decode(c.bytes, /*moreMayFollow=*/false);
    // ASSERT and not EXPECT, since the lines below read through the optional. A failure here ends
    // the test, and later cases do not run.
    ASSERT_TRUE(decoded.has_value()) << c.terminal << " " << Printable(c.bytes);
    EXPECT_EQ(decoded->key, c.key) << c.terminal << " " << Printable(c.bytes) << " gave "
                                   << int(decoded->key.character) << "/" << int(decoded->key.scan);
    // A right key with a wrong length would still spoil the input after it: the reader would skip
    // bytes of the next key or decode leftovers as keys.
    EXPECT_EQ(decoded->length, c.length) << c.terminal << " " << Printable(c.bytes);
  }
}

TEST(KeyDecoderTest, TheStartOfASequenceAsksForMoreWhileMoreMayFollow) {
  KeyDecoder decoder(LookupIn(kXterm), true);
  for (std::string start : {"\x1b", "\x1b[", "\x1bO", "\x1b[1", "\x1b[1;", "\x1b[1;5", "\x1b[2",
                            "\x1b[[", "\x1b?", "\xc3", "\xe2\x94", "\xf0\x9f\x98"}) {
    EXPECT_FALSE(decoder.Decode(start, true).has_value()) << Printable(start);
    EXPECT_TRUE(decoder.Decode(start, false).has_value()) << Printable(start);
  }
}

// Waiting after a complete key would delay each key press, so an answer is due even though more
// may follow. "\x1b[A" is not among kXterm's strings and is settled by the grammar, while "\x1bOP"
// ends at a trie node without children.
TEST(KeyDecoderTest, ACompleteKeyNeedsNothingMore) {
  KeyDecoder decoder(LookupIn(kXterm), true);
  // ESC and "a" are two literals because a hex escape takes all the hex digits that follow:
  // "\x1ba" would be read as one number, 1BAh.
  for (std::string key : {"a", "\x1b[A", "\x1bOP", "\x1b[1;5D", "\xc3\xa9",
                          "\x1b"
                          "a"}) {
    auto decoded = decoder.Decode(key, true);
    ASSERT_TRUE(decoded.has_value()) << Printable(key);
    EXPECT_EQ(decoded->length, key.size()) << Printable(key);
  }
}

TEST(KeyDecoderTest, WithoutUtf8EveryHighByteIsAKeyWithoutAction) {
  KeyDecoder decoder(LookupIn(kXterm), false);
  // With UTF-8 these two bytes are one key of length 2. Without it the first byte is a key by
  // itself and there is no wait, even though more may follow. The comparison also fails on an
  // empty optional.
  EXPECT_EQ(decoder.Decode("\xc3\xa9", true), (DecodedKey{kKeyWithoutAction, 1}));
  EXPECT_EQ(decoder.Decode("\x80", false), (DecodedKey{kKeyWithoutAction, 1}));
}

// In a character set of one byte per character (here ISO-8859-1, whose bytes are the
// first 256 Unicode characters) a byte is the PC code of its character, where the PC
// character set has it.
TEST(KeyDecoderTest, InACharacterSetOfOneByteEachAHighByteIsItsCharacter) {
  ByteCharacters latin1{};
  for (size_t byte = 0; byte < latin1.size(); ++byte) latin1[byte] = char32_t(0x80 + byte);
  KeyDecoder decoder(LookupIn(kXterm), false, latin1);
  struct Typed {
    const char* bytes;
    PcKey key;
  } typed[] = {
      {"\xfc", PcKey{0x81, 0}},     // u with diaeresis
      {"\xa3", PcKey{0x9C, 0}},     // pound sign
      {"\xe9", PcKey{0x82, 0}},     // e with acute
      {"\xdf", PcKey{0xE1, 0}},     // sharp s
      {"\x80", kKeyWithoutAction},  // a control character of the set
      {"\xa4", kKeyWithoutAction},  // the currency sign, which the PC lacks
  };
  for (const Typed& c : typed) {
    EXPECT_EQ(decoder.Decode(c.bytes, true), (DecodedKey{c.key, 1})) << Printable(c.bytes);
  }
  ByteCharacters none{};
  EXPECT_EQ(KeyDecoder(LookupIn(kXterm), false, none).Decode("\xfc", true),
            (DecodedKey{kKeyWithoutAction, 1}));
}

TEST(KeyDecoderTest, EveryByteAloneIsAKey) {
  KeyDecoder decoder(LookupIn(kXterm), true);
  // An int counter, since an unsigned char would wrap from 255 to 0 and the loop would not end.
  for (int b = 0; b < 256; ++b) {
    // The count form gives a string of one byte for zero as well, so Decode's demand for a
    // non-empty buffer holds.
    std::string bytes(1, static_cast<char>(b));
    auto decoded = decoder.Decode(bytes, false);
    ASSERT_TRUE(decoded.has_value()) << b;
    // Each value ends at length 1 in its own way: 1Bh as the Esc key, C2h to F4h as UTF-8
    // characters cut short, and 80h to C1h and F5h to FFh as bytes that cannot start one.
    EXPECT_EQ(decoded->length, 1u) << b;
  }
}

// The application keypad over the database's own descriptions. The key strings are read
// through a pseudo-terminal, as for the program's terminal.
class KeypadOverDescriptionsTest : public ::testing::Test {
 protected:
  KeypadOverDescriptionsTest() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master_);
    unlockpt(master_);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
  }
  ~KeypadOverDescriptionsTest() override {
    if (master_ >= 0) close(master_);
    close(slave_);
  }
  int master_ = -1;
  int slave_ = -1;
};

// Each final byte of the keypad's application forms and the key printed on its key, five
// a line: the digits, then the other characters and Enter.
struct KeypadKey {
  char final;
  PcKey key;
};
// clang-format off
const KeypadKey kKeypadKeys[] = {
    {'p', {'0', 0}}, {'q', {'1', 0}}, {'r', {'2', 0}}, {'s', {'3', 0}}, {'t', {'4', 0}},
    {'u', {'5', 0}}, {'v', {'6', 0}}, {'w', {'7', 0}}, {'x', {'8', 0}}, {'y', {'9', 0}},
    {'l', {',', 0}}, {'m', {'-', 0}}, {'n', {'.', 0}}, {'k', {'+', 0}}, {'j', {'*', 0}},
    {'o', {'/', 0}}, {'X', {'=', 0}}, {'M', key::kEnter},
};
// clang-format on

// These descriptions name keypad bytes as other keys: kb2, ka1 to kc3, kf0 to kf10.
TEST_F(KeypadOverDescriptionsTest, EveryKeypadKeyIsTheKeyPrintedOnIt) {
  int loaded = 0;
  for (const char* terminal : {"xterm", "rxvt", "putty", "vt100", "vt52"}) {
    auto description = TerminfoDescription::Load(terminal, slave_, true);
    if (description == nullptr) continue;  // not in this machine's database
    ++loaded;
    KeyDecoder decoder([&](std::string_view name) { return description->KeyString(name); }, true);
    for (std::string introducer : {"\x1bO", "\x1b?"}) {
      for (const KeypadKey& keypad : kKeypadKeys) {
        std::string bytes = introducer + keypad.final;
        for (bool moreMayFollow : {true, false}) {
          auto decoded = decoder.Decode(bytes, moreMayFollow);
          ASSERT_TRUE(decoded.has_value()) << terminal << " " << Printable(bytes);
          EXPECT_EQ(decoded->key, keypad.key)
              << terminal << " " << Printable(bytes) << " gave " << int(decoded->key.character)
              << "/" << int(decoded->key.scan);
          EXPECT_EQ(decoded->length, 3u) << terminal << " " << Printable(bytes);
        }
      }
    }
  }
  if (loaded == 0) GTEST_SKIP() << "the terminal database has none of the descriptions";
}

}  // namespace
}  // namespace z27::posix
