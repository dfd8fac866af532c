#include "platform/posix/key_decoder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace z27 {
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
const Strings kLinux = {
    {"kcuu1", "\x1b[A"},  {"kcub1", "\x1b[D"},  {"khome", "\x1b[1~"}, {"kend", "\x1b[4~"},
    {"kich1", "\x1b[2~"}, {"kdch1", "\x1b[3~"}, {"kf1", "\x1b[[A"},   {"kf5", "\x1b[[E"},
    {"kf6", "\x1b[17~"},  {"kf11", "\x1b[23~"},
};
const Strings kVt100 = {
    {"kcuu1", "\x1bOA"}, {"kcub1", "\x1bOD"}, {"kf1", "\x1bOP"},
    {"kf5", "\x1bOt"},   {"kf10", "\x1bOx"},
};
const Strings kNone = {};

KeyStringLookup LookupIn(const Strings& strings) {
  return [&strings](std::string_view name) {
    auto it = strings.find(name);
    return it == strings.end() ? std::string() : it->second;
  };
}

struct Case {
  const char* terminal;
  const Strings* strings;
  std::string bytes;
  PcKey key;
  size_t length;
};

// Every case is decoded as a whole buffer with nothing more to come; the bytes after
// `length` belong to the next key.
const Case kCases[] = {
    // Single bytes.
    {"xterm", &kXterm, "a", {'a', 0}, 1},
    {"xterm", &kXterm, "\r", {0x0D, 0x1C}, 1},
    {"xterm", &kXterm, "\n", {0x0A, 0x1C}, 1},
    {"xterm", &kXterm, "\x7f", {0x08, 0x0E}, 1},
    {"xterm", &kXterm, "\x08", {0x08, 0x0E}, 1},
    {"xterm", &kXterm, "\t", {0x09, 0x0F}, 1},
    {"xterm", &kXterm, "\x03", {0x03, 0x2E}, 1},
    {"xterm", &kXterm, std::string(1, '\0'), {0x00, 0x03}, 1},
    {"xterm", &kXterm, "\x14", {0x14, 0}, 1},
    {"xterm", &kXterm, "\x1b", {0x1B, 0x01}, 1},
    // From the terminal database.
    {"xterm", &kXterm, "\x1bOA", {0, 0x48}, 3},
    {"xterm", &kXterm, "\x1bOD", {0, 0x4B}, 3},
    {"xterm", &kXterm, "\x1bOH", {0, 0x47}, 3},
    {"xterm", &kXterm, "\x1bOF", {0, 0x4F}, 3},
    {"xterm", &kXterm, "\x1b[2~", {0, 0x52}, 4},
    {"xterm", &kXterm, "\x1b[3~", {0, 0x53}, 4},
    {"xterm", &kXterm, "\x1bOP", {0, 0x3B}, 3},
    {"xterm", &kXterm, "\x1b[1;2P", {0, 0x54}, 6},
    {"xterm", &kXterm, "\x1b[1;5P", {0, 0x5E}, 6},
    {"xterm", &kXterm, "\x1b[1;3P", {0, 0x68}, 6},
    {"xterm", &kXterm, "\x1b[23~", {0, 0x85}, 5},
    {"xterm", &kXterm, "\x1b[24~", {0, 0x86}, 5},
    {"xterm", &kXterm, "\x1b[1;5D", {0, 0x73}, 6},
    {"xterm", &kXterm, "\x1b[Z", {0, 0x0F}, 3},
    {"xterm", &kXterm, "\x1bOM", {0x0D, 0x1C}, 3},
    // xterm forms the database does not list: the normal cursor mode and modifiers.
    {"xterm", &kXterm, "\x1b[A", {0, 0x48}, 3},
    {"xterm", &kXterm, "\x1b[D", {0, 0x4B}, 3},
    {"xterm", &kXterm, "\x1b[C", {0, 0x4D}, 3},
    {"xterm", &kXterm, "\x1b[H", {0, 0x47}, 3},
    {"xterm", &kXterm, "\x1b[1;5C", {0, 0x74}, 6},
    {"xterm", &kXterm, "\x1b[1;5F", {0, 0x75}, 6},
    {"xterm", &kXterm, "\x1b[1;5H", {0, 0x77}, 6},
    {"xterm", &kXterm, "\x1b[1;2D", {0, 0x4B}, 6},
    {"xterm", &kXterm, "\x1b[1;6D", {0, 0x73}, 6},
    {"xterm", &kXterm, "\x1b[1;3D", {0, 0x9B}, 6},
    {"xterm", &kXterm, "\x1b[5;5~", {0, 0x84}, 6},
    {"xterm", &kXterm, "\x1b[6;5~", {0, 0x76}, 6},
    {"xterm", &kXterm, "\x1b[3;5~", {0, 0x93}, 6},
    {"xterm", &kXterm, "\x1b[15;2~", {0, 0x58}, 7},
    {"xterm", &kXterm, "\x1b[21~", {0, 0x44}, 5},
    {"xterm", &kXterm, "\x1b[23;2~", {0, 0x87}, 7},
    {"xterm", &kXterm, "\x1b[24;2~", {0, 0x88}, 7},
    {"xterm", &kXterm, "\x1b[23;5~", {0, 0x89}, 7},
    {"xterm", &kXterm, "\x1b[24;5~", {0, 0x8A}, 7},
    {"xterm", &kXterm, "\x1b[23;3~", {0, 0x8B}, 7},
    {"xterm", &kXterm, "\x1b[24;3~", {0, 0x8C}, 7},
    {"xterm", &kXterm, "\x1b[1;2A", {0, 0x48}, 6},
    {"xterm", &kXterm, "\x1b[1;5B", {0, 0x91}, 6},
    // SS3 forms.
    {"xterm", &kXterm, "\x1bOQ", {0, 0x3C}, 3},
    {"xterm", &kXterm, "\x1bOS", {0, 0x3E}, 3},
    {"xterm", &kXterm, "\x1bO5D", {0, 0x73}, 4},
    {"xterm", &kXterm, "\x1bOo", {'/', 0}, 3},
    {"xterm", &kXterm, "\x1bOq", {'1', 0}, 3},
    // Alt-letter and Alt-digit keys.
    {"xterm",
     &kXterm,
     "\x1b"
     "a",
     {0, 0x1E},
     2},
    {"xterm", &kXterm, "\x1bZ", {0, 0x2C}, 2},
    {"xterm", &kXterm, "\x1bO", {0, 0x18}, 2},
    {"xterm",
     &kXterm,
     "\x1b"
     "1",
     {0, 0x78},
     2},
    {"xterm", &kXterm, "\x1b=", {0, 0x83}, 2},
    // Esc before another key stands alone.
    {"xterm", &kXterm, "\x1b\x1b[A", {0x1B, 0x01}, 1},
    {"xterm", &kXterm, "\x1b\r", {0x1B, 0x01}, 1},
    // Unknown sequences are swallowed whole.
    {"xterm", &kXterm, "\x1b[99~x", kKeyWithoutAction, 5},
    {"xterm", &kXterm, "\x1b[?1;2cx", kKeyWithoutAction, 7},
    {"xterm", &kXterm, "\x1b[200~", kKeyWithoutAction, 6},
    {"xterm", &kXterm, "\x1b[1;5", kKeyWithoutAction, 5},
    {"xterm", &kXterm, "\x1b[1;\r", kKeyWithoutAction, 4},
    {"xterm", &kXterm, "\x1b[", kKeyWithoutAction, 2},
    {"xterm", &kXterm, "\x1b!", kKeyWithoutAction, 2},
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
    {"linux", &kLinux, "\x1b[A", {0, 0x48}, 3},
    {"linux", &kLinux, "\x1b[1~", {0, 0x47}, 4},
    {"linux", &kLinux, "\x1b[4~", {0, 0x4F}, 4},
    {"linux", &kLinux, "\x1b[[A", {0, 0x3B}, 4},
    {"linux", &kLinux, "\x1b[[E", {0, 0x3F}, 4},
    {"linux", &kLinux, "\x1b[17~", {0, 0x40}, 5},
    {"linux", &kLinux, "\x1b[1;5D", {0, 0x73}, 6},
    // A vt100: its F5 is an SS3 form that elsewhere is keypad 4.
    {"vt100", &kVt100, "\x1bOt", {0, 0x3F}, 3},
    {"vt100", &kVt100, "\x1bOx", {0, 0x44}, 3},
    {"vt100", &kVt100, "\x1bOD", {0, 0x4B}, 3},
    {"vt100", &kVt100, "\x1b[D", {0, 0x4B}, 3},
    // No database at all: the xterm and rxvt forms still work.
    {"none", &kNone, "\x1bOA", {0, 0x48}, 3},
    {"none", &kNone, "\x1bOt", {'4', 0}, 3},
    {"none", &kNone, "\x1b[[B", {0, 0x3C}, 4},
    {"none", &kNone, "\x1b[7~", {0, 0x47}, 4},
    {"none", &kNone, "\x1b[8^", {0, 0x75}, 4},
    {"none", &kNone, "\x1b[3$", {0, 0x53}, 4},
    {"none", &kNone, "\x1bOd", {0, 0x73}, 3},
    {"none", &kNone, "\x1b[c", {0, 0x4D}, 3},
};

std::string Printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

TEST(KeyDecoderTest, DecodesTheKeysOfEachTerminal) {
  for (const Case& c : kCases) {
    KeyDecoder decoder(LookupIn(*c.strings), /*utf8=*/true);
    auto decoded = decoder.Decode(c.bytes, /*moreMayFollow=*/false);
    ASSERT_TRUE(decoded.has_value()) << c.terminal << " " << Printable(c.bytes);
    EXPECT_EQ(decoded->key, c.key) << c.terminal << " " << Printable(c.bytes) << " gave "
                                   << int(decoded->key.character) << "/" << int(decoded->key.scan);
    EXPECT_EQ(decoded->length, c.length) << c.terminal << " " << Printable(c.bytes);
  }
}

TEST(KeyDecoderTest, TheStartOfASequenceAsksForMoreWhileMoreMayFollow) {
  KeyDecoder decoder(LookupIn(kXterm), true);
  for (std::string start : {"\x1b", "\x1b[", "\x1bO", "\x1b[1", "\x1b[1;", "\x1b[1;5", "\x1b[2",
                            "\x1b[[", "\xc3", "\xe2\x94", "\xf0\x9f\x98"}) {
    EXPECT_FALSE(decoder.Decode(start, true).has_value()) << Printable(start);
    EXPECT_TRUE(decoder.Decode(start, false).has_value()) << Printable(start);
  }
}

TEST(KeyDecoderTest, ACompleteKeyNeedsNothingMore) {
  KeyDecoder decoder(LookupIn(kXterm), true);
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
  EXPECT_EQ(decoder.Decode("\xc3\xa9", true), (DecodedKey{kKeyWithoutAction, 1}));
  EXPECT_EQ(decoder.Decode("\x80", false), (DecodedKey{kKeyWithoutAction, 1}));
}

TEST(KeyDecoderTest, EveryByteAloneIsAKey) {
  KeyDecoder decoder(LookupIn(kXterm), true);
  for (int b = 0; b < 256; ++b) {
    std::string bytes(1, static_cast<char>(b));
    auto decoded = decoder.Decode(bytes, false);
    ASSERT_TRUE(decoded.has_value()) << b;
    EXPECT_EQ(decoded->length, 1u) << b;
  }
}

}  // namespace
}  // namespace z27
