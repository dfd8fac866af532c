/*
 * Holds the named keys and the scan-code functions against codes written out as literals, so that
 * a slip in a constant or in the arithmetic shows as a mismatch.
 */
#include "platform/pc_keys.h"

#include <gtest/gtest.h>

namespace z27 {
namespace {

// The names against the codes of the PC BIOS keyboard service.
TEST(PcKeys, NamedKeysHaveTheBiosCodes) {
  struct Case {
    PcKey key;
    uint8_t character, scan;
  } cases[] = {
      {key::kEnter, 0x0D, 0x1C},     {key::kCtrlEnter, 0x0A, 0x1C}, {key::kEsc, 0x1B, 0x01},
      {key::kBackspace, 0x08, 0x0E}, {key::kTab, 0x09, 0x0F},       {key::kShiftTab, 0, 0x0F},
      {key::kCtrlC, 0x03, 0x2E},     {key::kCtrlBreak, 0, 0},       {key::kCtrl2, 0, 0x03},
      {key::kLeft, 0, 0x4B},         {key::kRight, 0, 0x4D},        {key::kUp, 0, 0x48},
      {key::kDown, 0, 0x50},         {key::kHome, 0, 0x47},         {key::kEnd, 0, 0x4F},
      {key::kPageUp, 0, 0x49},       {key::kPageDown, 0, 0x51},     {key::kIns, 0, 0x52},
      {key::kDel, 0, 0x53},          {key::kCtrlLeft, 0, 0x73},     {key::kCtrlRight, 0, 0x74},
      {key::kCtrlEnd, 0, 0x75},      {key::kCtrlHome, 0, 0x77},     {key::kCtrlPageUp, 0, 0x84},
      {key::kCtrlPageDown, 0, 0x76}, {key::kCtrlUp, 0, 0x8D},       {key::kF1, 0, 0x3B},
      {key::kF11, 0, 0x85},
  };
  for (const Case& c : cases) {
    // The parentheses keep the comma inside the braces from splitting the macro's arguments; int{}
    // prints the codes as numbers, where a uint8_t would print as a character.
    EXPECT_EQ(c.key, (PcKey{c.character, c.scan})) << int{c.character} << " " << int{c.scan};
  }
}

// F10 and F11 stand on either side of the change of formula. Up to F10 a modifier has a run of ten
// codes: Alt-F10 is 68h + 10 - 1 = 71h. From F11 on each modifier has a pair: Ctrl-F11 is 87h + 2
// * (2 - 1) + 0 = 89h.
TEST(PcKeys, FunctionKeysWithEveryModifier) {
  // F1, F10, F11 and F12: plain, Shift, Ctrl, Alt.
  struct Case {
    int number;
    uint8_t plain, shift, ctrl, alt;
  } cases[] = {
      {1, 0x3B, 0x54, 0x5E, 0x68},  {2, 0x3C, 0x55, 0x5F, 0x69},  {10, 0x44, 0x5D, 0x67, 0x71},
      {11, 0x85, 0x87, 0x89, 0x8B}, {12, 0x86, 0x88, 0x8A, 0x8C},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FunctionKeyScan(c.number, KeyModifier::Plain), c.plain) << c.number;
    EXPECT_EQ(FunctionKeyScan(c.number, KeyModifier::Shift), c.shift) << c.number;
    EXPECT_EQ(FunctionKeyScan(c.number, KeyModifier::Ctrl), c.ctrl) << c.number;
    EXPECT_EQ(FunctionKeyScan(c.number, KeyModifier::Alt), c.alt) << c.number;
  }
}

// The letters are the two ends of each keyboard row, though the table runs by alphabet: Q is index
// 16, which holds 10h. Alt-9 is 78h + 8 = 80h; 0 takes its own branch, since its code follows that
// of 9.
TEST(PcKeys, LetterAndAltDigitScans) {
  EXPECT_EQ(scan::Letter('A'), 0x1E);
  EXPECT_EQ(scan::Letter('Q'), 0x10);
  EXPECT_EQ(scan::Letter('P'), 0x19);
  EXPECT_EQ(scan::Letter('L'), 0x26);
  EXPECT_EQ(scan::Letter('Z'), 0x2C);
  EXPECT_EQ(scan::Letter('M'), 0x32);
  EXPECT_EQ(scan::kOne, 0x02);
  EXPECT_EQ(scan::AltDigit('1'), 0x78);
  EXPECT_EQ(scan::AltDigit('9'), 0x80);
  EXPECT_EQ(scan::AltDigit('0'), 0x81);
}

}  // namespace
}  // namespace z27
