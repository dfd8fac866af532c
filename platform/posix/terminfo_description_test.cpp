#include "platform/posix/terminfo_description.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <utility>

#include "gtest/gtest.h"

// ncurses' own lookup, which the description's key strings must equal.
#include <term.h>
#undef columns
#undef lines

namespace z27::posix {
namespace {

// A pseudo-terminal, so that the database is read for a real terminal.
class TerminfoDescriptionTest : public ::testing::Test {
 protected:
  TerminfoDescriptionTest() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master_);
    unlockpt(master_);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
  }
  ~TerminfoDescriptionTest() override {
    if (master_ >= 0) close(master_);
    close(slave_);
  }
  int master_ = -1;
  int slave_ = -1;
};

TEST_F(TerminfoDescriptionTest, DescriptionOfXterm) {
  auto d = TerminfoDescription::Load("xterm-256color", slave_, true);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->ClearScreen(), "\x1b[H\x1b[2J");
  EXPECT_EQ(d->CursorAddress(1, 1), "\x1b[1;1H");
  EXPECT_EQ(d->CursorAddress(25, 80), "\x1b[25;80H");
  EXPECT_EQ(d->CursorRight(1), "\x1b[C");
  EXPECT_EQ(d->CursorRight(7), "\x1b[7C");
  // The single byte "\b" is shorter than the parameterised move, so Step picks it.
  EXPECT_EQ(d->CursorLeft(1), "\b");
  EXPECT_EQ(d->CursorDown(1), "\n");
  EXPECT_EQ(d->CursorUp(3), "\x1b[3A");
  EXPECT_EQ(d->EraseCharacters(5), "\x1b[5X");
  EXPECT_EQ(d->ScrollRegion(1, 24), "\x1b[1;24r");
  EXPECT_EQ(d->ScrollForward(), "\n");
  EXPECT_EQ(d->ScrollForward(3), "\x1b[3S");
  EXPECT_EQ(d->CursorShapeString(CursorShape::Underline), "\x1b[4 q");
  EXPECT_EQ(d->CursorShapeString(CursorShape::Block), "\x1b[2 q");
  EXPECT_EQ(d->CursorShapeString(CursorShape::StartUp), "\x1b[2 q");
  EXPECT_EQ(d->CursorInvisible(), "\x1b[?25l");
  // Only the first three bytes are compared; the rest of sgr0 is left open.
  EXPECT_EQ(d->NormalAttributes().substr(0, 3), "\x1b(B");
  EXPECT_EQ(d->Bell(), "\a");
  EXPECT_TRUE(d->AutoRightMargin());
  EXPECT_TRUE(d->EatNewlineGlitch());
  EXPECT_EQ(d->KeyString("kcuu1"), "\x1bOA");
  EXPECT_EQ(d->KeyString("kf1"), "\x1bOP");
  // An unknown name takes the (char*)-1 path of tigetstr and must come out empty.
  EXPECT_EQ(d->KeyString("nosuchkey"), "");
  EXPECT_EQ(d->Glyph(0xB3), "\u2502");
  EXPECT_EQ(d->Glyph(0x01), "\u263A");
  EXPECT_EQ(d->Glyph('A'), "A");
  EXPECT_EQ(d->Glyph(0), " ");
}

TEST_F(TerminfoDescriptionTest, GlyphsOutsideUtf8AreAsciiOrAQuestionMark) {
  auto d = TerminfoDescription::Load("xterm-256color", slave_, false);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Glyph('~'), "~");
  EXPECT_EQ(d->Glyph(0xB3), "?");
  EXPECT_EQ(d->Glyph(0x01), "?");
  // 0x7F is the first code past the printable ASCII range that GlyphOf passes through.
  EXPECT_EQ(d->Glyph(0x7F), "?");
  EXPECT_EQ(d->Glyph(0), " ");
  EXPECT_EQ(d->Glyph(' '), " ");
}

// In a character set of one byte per character, the glyphs it has are its bytes.
TEST_F(TerminfoDescriptionTest, GlyphsInACharacterSetOfOneByteEachAreItsBytes) {
  ByteCharacters latin1{};
  for (size_t byte = 0; byte < latin1.size(); ++byte) latin1[byte] = char32_t(0x80 + byte);
  auto d = TerminfoDescription::Load("xterm-256color", slave_, false, latin1);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Glyph(0x81), "\xfc");
  EXPECT_EQ(d->Glyph(0x9C), "\xa3");
  EXPECT_EQ(d->Glyph(0xE1), "\xdf");
  EXPECT_EQ(d->Glyph(0xB3), "?");
  EXPECT_EQ(d->Glyph(0x01), "?");
  EXPECT_EQ(d->Glyph('A'), "A");
}

TEST_F(TerminfoDescriptionTest, PaddingIsRemovedAndMissingCapabilitiesAreEmpty) {
  auto d = TerminfoDescription::Load("vt100", slave_, false);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->CursorAddress(2, 3), "\x1b[2;3H");  // vt100's cup carries $<5>
  EXPECT_EQ(d->ClearToEndOfLine(), "\x1b[K");
  // No Ss in this entry, so no shape string is produced.
  EXPECT_EQ(d->CursorShapeString(CursorShape::Block), "");
  EXPECT_EQ(d->EraseCharacters(3), "");
  EXPECT_EQ(TerminfoDescription::Load("no-such-terminal-z27", slave_, false), nullptr);
}

// The length the renderer weighs a cup by is that of the cup it sends: worked out from
// the digits for the ANSI cup (vt100's once its padding is removed), taken from the
// string for others (vt52's), 0 without cup.
TEST_F(TerminfoDescriptionTest, CursorAddressLengthIsThatOfTheCup) {
  const std::pair<int, int> cells[] = {{1, 1}, {9, 9}, {10, 9}, {9, 10}, {25, 80}, {100, 1000}};
  for (const char* type : {"xterm-256color", "vt100", "vt52", "dumb"}) {
    auto d = TerminfoDescription::Load(type, slave_, false);
    ASSERT_NE(d, nullptr) << type;
    for (auto [row, column] : cells) {
      EXPECT_EQ(d->CursorAddressLength(row, column), d->CursorAddress(row, column).size())
          << type << " " << row << ";" << column;
    }
  }
}

// The lengths the renderer weighs relative moves by are those of the moves it sends,
// for the one-step strings, the parameterised ones and the one-step string repeated
// (vt52 has no parameterised moves).
TEST_F(TerminfoDescriptionTest, MoveLengthsAreThoseOfTheMoves) {
  for (const char* type : {"xterm-256color", "vt100", "vt52", "dumb"}) {
    auto d = TerminfoDescription::Load(type, slave_, false);
    ASSERT_NE(d, nullptr) << type;
    for (int n : {1, 2, 9, 10, 80, 255}) {
      EXPECT_EQ(d->CursorRightLength(n), d->CursorRight(n).size()) << type << " " << n;
      EXPECT_EQ(d->CursorLeftLength(n), d->CursorLeft(n).size()) << type << " " << n;
      EXPECT_EQ(d->CursorDownLength(n), d->CursorDown(n).size()) << type << " " << n;
      EXPECT_EQ(d->CursorUpLength(n), d->CursorUp(n).size()) << type << " " << n;
    }
  }
}

// The key strings read in one pass are those that tigetstr gives for every standard
// key name, the extended names of xterm's modified keys,
// and names that no terminal has.
TEST_F(TerminfoDescriptionTest, KeyStringsAreThoseOfTheDatabase) {
  std::vector<std::string> names;
  for (size_t i = 0; strnames[i] != nullptr; ++i) {
    if (strnames[i][0] == 'k') names.push_back(strnames[i]);
  }
  ASSERT_GT(names.size(), 100u);
  for (const char* base : {"UP", "DN", "RIT", "LFT", "HOM", "END", "IC", "DC", "PRV", "NXT"}) {
    names.push_back(std::string("k") + base);
    for (int number = 3; number <= 8; ++number) {
      names.push_back(std::string("k") + base + std::to_string(number));
    }
  }
  for (const char* other : {"kf64", "kxIN", "k", "kLFT9", "kcuu1x", "kNoSuchName"}) {
    names.push_back(other);
  }
  for (const char* type : {"xterm-256color", "xterm", "vt100", "vt52", "linux", "rxvt", "screen"}) {
    auto d = TerminfoDescription::Load(type, slave_, false);
    ASSERT_NE(d, nullptr) << type;
    size_t found = 0;
    for (const std::string& name : names) {
      const char* value = tigetstr(const_cast<char*>(name.c_str()));
      bool present = value != nullptr && value != reinterpret_cast<const char*>(-1);
      std::string expected = present ? value : "";
      if (expected.find("$<") != std::string::npos) continue;  // padding: another test's
      EXPECT_EQ(d->KeyString(name), expected) << type << " " << name;
      if (present) ++found;
    }
    EXPECT_GT(found, 4u) << type;
  }
}

// Each description answers key strings of its own terminal, whichever was loaded last.
TEST_F(TerminfoDescriptionTest, KeyStringsOfEachLoadedTerminal) {
  auto xterm = TerminfoDescription::Load("xterm-256color", slave_, true);
  auto vt52 = TerminfoDescription::Load("vt52", slave_, false);
  ASSERT_NE(xterm, nullptr);
  ASSERT_NE(vt52, nullptr);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(xterm->KeyString("kcuu1"), "\x1bOA");
    EXPECT_EQ(vt52->KeyString("kcuu1"),
              "\x1b"
              "A");
    EXPECT_EQ(vt52->KeyString("kf1"), "\x1bP");
    EXPECT_EQ(xterm->KeyString("kf1"), "\x1bOP");
    EXPECT_EQ(vt52->KeyString("khome"), "");
    EXPECT_EQ(xterm->KeyString("khome"), "\x1bOH");
  }
}

TEST_F(TerminfoDescriptionTest, CursorAddressingKeypadModeAndSize) {
  auto xterm = TerminfoDescription::Load("xterm-256color", slave_, true);
  ASSERT_NE(xterm, nullptr);
  EXPECT_TRUE(xterm->AddressesCursor());
  EXPECT_EQ(xterm->KeypadTransmit(), "\x1b[?1h\x1b=");
  EXPECT_EQ(xterm->KeypadLocal(), "\x1b[?1l\x1b>");
  // The keypad string must come last in the restore bytes.
  EXPECT_TRUE(xterm->RestoreBytes().ends_with("\x1b[?1l\x1b>"));
  // The xterm description stays alive while others load, so several entries exist side by side and
  // each is freed by its own object.
  auto vt100 = TerminfoDescription::Load("vt100", slave_, false);
  ASSERT_NE(vt100, nullptr);
  EXPECT_EQ(vt100->Lines(), 24);
  EXPECT_EQ(vt100->Columns(), 80);
  auto dumb = TerminfoDescription::Load("dumb", slave_, false);
  ASSERT_NE(dumb, nullptr);
  EXPECT_FALSE(dumb->AddressesCursor());
  EXPECT_EQ(dumb->KeypadTransmit(), "");
  // The entry gives columns but no lines, and the missing number reads as 0.
  EXPECT_EQ(dumb->Lines(), 0);
  EXPECT_EQ(dumb->Columns(), 80);
  // A hardcopy terminal, which the database's own setup refuses, is a teletype too.
  auto hardcopy = TerminfoDescription::Load("tty33", slave_, false);
  // Skipping here also leaves out the check of the generic type below.
  if (hardcopy == nullptr) GTEST_SKIP() << "no tty33 in the terminal database";
  EXPECT_FALSE(hardcopy->AddressesCursor());
  EXPECT_EQ(TerminfoDescription::Load("unknown", slave_, false), nullptr);  // generic
}

}  // namespace
}  // namespace z27::posix
