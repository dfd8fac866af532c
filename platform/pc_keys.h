// The keys of the PC keyboard by name: the character code and the scan code that the PC
// BIOS keyboard service (with its enhanced-keyboard functions) delivers for each key
// that the answer line knows. The key decoders of the platforms make these keys from
// what a terminal or a console reports; the line editor acts on them.
//
// Not here: what a key does (services/console/line_editor.h), or which bytes a terminal
// sends for it (platform/posix/key_decoder.h).
#pragma once

#include <array>
#include <cstdint>

#include "platform/key_source.h"

namespace z27 {

// The character codes that keys deliver, where they are not printable characters.
namespace character {
inline constexpr uint8_t kNone = 0x00;            // keys without a character code
inline constexpr uint8_t kCtrlC = 0x03;           // the break key
inline constexpr uint8_t kBackspace = 0x08;       // Ctrl-H
inline constexpr uint8_t kTab = 0x09;             // Ctrl-I
inline constexpr uint8_t kLineFeed = 0x0A;        // Ctrl-Enter, Ctrl-J
inline constexpr uint8_t kCarriageReturn = 0x0D;  // Enter, Ctrl-M
inline constexpr uint8_t kCtrlT = 0x14;
inline constexpr uint8_t kEsc = 0x1B;             // Ctrl-[
inline constexpr uint8_t kDelete = 0x7F;          // Ctrl-Backspace
inline constexpr uint8_t kFirstPrintable = 0x20;  // codes below are control characters
// The character code of the grey cursor keys of the enhanced keyboard, which deliver
// the scan code of the cursor pad's key with it.
inline constexpr uint8_t kGreyKey = 0xE0;
}  // namespace character

// Scan codes.
namespace scan {
inline constexpr uint8_t kCtrlBreak = 0x00;  // the zero key the BIOS gives for Ctrl-Break
inline constexpr uint8_t kEsc = 0x01;
inline constexpr uint8_t kOne = 0x02;    // the key 1 of the top row
inline constexpr uint8_t kCtrl2 = 0x03;  // Ctrl-2 (Ctrl-@), which gives NUL
inline constexpr uint8_t kBackspace = 0x0E;
inline constexpr uint8_t kTab = 0x0F;  // Tab and Shift-Tab
inline constexpr uint8_t kEnter = 0x1C;
inline constexpr uint8_t kC = 0x2E;   // the key of Ctrl-C
inline constexpr uint8_t kF1 = 0x3B;  // F1 to F10: 3Bh to 44h
inline constexpr uint8_t kF10 = 0x44;
inline constexpr uint8_t kHome = 0x47;
inline constexpr uint8_t kUp = 0x48;
inline constexpr uint8_t kPageUp = 0x49;
inline constexpr uint8_t kLeft = 0x4B;
inline constexpr uint8_t kCenter = 0x4C;  // keypad 5 without Num Lock
inline constexpr uint8_t kRight = 0x4D;
inline constexpr uint8_t kEnd = 0x4F;
inline constexpr uint8_t kDown = 0x50;
inline constexpr uint8_t kPageDown = 0x51;
inline constexpr uint8_t kIns = 0x52;
inline constexpr uint8_t kDel = 0x53;
inline constexpr uint8_t kShiftF1 = 0x54;  // Shift-F1 to Shift-F10: 54h to 5Dh
inline constexpr uint8_t kCtrlF1 = 0x5E;   // Ctrl-F1 to Ctrl-F10: 5Eh to 67h
inline constexpr uint8_t kAltF1 = 0x68;    // Alt-F1 to Alt-F10: 68h to 71h
inline constexpr uint8_t kAltF10 = 0x71;
inline constexpr uint8_t kCtrlPrtSc = 0x72;
inline constexpr uint8_t kCtrlLeft = 0x73;
inline constexpr uint8_t kCtrlRight = 0x74;
inline constexpr uint8_t kCtrlEnd = 0x75;
inline constexpr uint8_t kCtrlPageDown = 0x76;
inline constexpr uint8_t kCtrlHome = 0x77;
inline constexpr uint8_t kAlt1 = 0x78;  // Alt-1 to Alt-9: 78h to 80h
inline constexpr uint8_t kAlt0 = 0x81;
inline constexpr uint8_t kAltMinus = 0x82;
inline constexpr uint8_t kAltEquals = 0x83;
inline constexpr uint8_t kCtrlPageUp = 0x84;
inline constexpr uint8_t kF11 = 0x85;
inline constexpr uint8_t kF12 = 0x86;
inline constexpr uint8_t kShiftF11 = 0x87;  // Shift-F11, Shift-F12, Ctrl-F11, ... Alt-F12
inline constexpr uint8_t kAltF12 = 0x8C;
inline constexpr uint8_t kCtrlUp = 0x8D;
inline constexpr uint8_t kCtrlCenter = 0x8F;
inline constexpr uint8_t kCtrlDown = 0x91;
inline constexpr uint8_t kCtrlIns = 0x92;
inline constexpr uint8_t kCtrlDel = 0x93;
inline constexpr uint8_t kAltHome = 0x97;
inline constexpr uint8_t kAltUp = 0x98;
inline constexpr uint8_t kAltPageUp = 0x99;
inline constexpr uint8_t kAltLeft = 0x9B;
inline constexpr uint8_t kAltRight = 0x9D;
inline constexpr uint8_t kAltEnd = 0x9F;
inline constexpr uint8_t kAltDown = 0xA0;
inline constexpr uint8_t kAltPageDown = 0xA1;
inline constexpr uint8_t kAltIns = 0xA2;
inline constexpr uint8_t kAltDel = 0xA3;

// The scan codes of the letter keys, a to z, which the Alt-letter keys deliver. The
// rows of the keyboard run Q to P (10h to 19h), A to L (1Eh to 26h), Z to M (2Ch to
// 32h).
inline constexpr std::array<uint8_t, 26> kLetters = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The scan code of letter key `letter` (A to Z).
constexpr uint8_t Letter(char letter) { return kLetters[static_cast<size_t>(letter - 'A')]; }

// The scan code of the Alt key of digit `digit` ('0' to '9').
constexpr uint8_t AltDigit(char digit) {
  return digit == '0' ? kAlt0 : static_cast<uint8_t>(kAlt1 + (digit - '1'));
}
}  // namespace scan

// The modifier a key was pressed with, as the PC tells them apart: one code per key and
// modifier, Alt before Ctrl before Shift when several are held.
enum class KeyModifier { Plain, Shift, Ctrl, Alt };

// The scan code of function key F`number` (1 to 12) with `modifier`.
constexpr uint8_t FunctionKeyScan(int number, KeyModifier modifier) {
  constexpr uint8_t kFirstOf[] = {scan::kF1, scan::kShiftF1, scan::kCtrlF1, scan::kAltF1};
  int m = static_cast<int>(modifier);
  if (number <= 10) return static_cast<uint8_t>(kFirstOf[m] + number - 1);
  if (modifier == KeyModifier::Plain) return static_cast<uint8_t>(scan::kF11 + number - 11);
  return static_cast<uint8_t>(scan::kShiftF11 + 2 * (m - 1) + number - 11);
}

// Whole keys.
namespace key {
inline constexpr PcKey kEnter{character::kCarriageReturn, scan::kEnter};
inline constexpr PcKey kCtrlEnter{character::kLineFeed, scan::kEnter};
inline constexpr PcKey kEsc{character::kEsc, scan::kEsc};
inline constexpr PcKey kBackspace{character::kBackspace, scan::kBackspace};
inline constexpr PcKey kTab{character::kTab, scan::kTab};
inline constexpr PcKey kShiftTab{character::kNone, scan::kTab};
inline constexpr PcKey kCtrlC{character::kCtrlC, scan::kC};
inline constexpr PcKey kCtrlBreak{character::kNone, scan::kCtrlBreak};
inline constexpr PcKey kCtrl2{character::kNone, scan::kCtrl2};
inline constexpr PcKey kLeft{character::kNone, scan::kLeft};
inline constexpr PcKey kRight{character::kNone, scan::kRight};
inline constexpr PcKey kUp{character::kNone, scan::kUp};
inline constexpr PcKey kDown{character::kNone, scan::kDown};
inline constexpr PcKey kHome{character::kNone, scan::kHome};
inline constexpr PcKey kEnd{character::kNone, scan::kEnd};
inline constexpr PcKey kPageUp{character::kNone, scan::kPageUp};
inline constexpr PcKey kPageDown{character::kNone, scan::kPageDown};
inline constexpr PcKey kIns{character::kNone, scan::kIns};
inline constexpr PcKey kDel{character::kNone, scan::kDel};
inline constexpr PcKey kCtrlLeft{character::kNone, scan::kCtrlLeft};
inline constexpr PcKey kCtrlRight{character::kNone, scan::kCtrlRight};
inline constexpr PcKey kCtrlEnd{character::kNone, scan::kCtrlEnd};
inline constexpr PcKey kCtrlHome{character::kNone, scan::kCtrlHome};
inline constexpr PcKey kCtrlPageUp{character::kNone, scan::kCtrlPageUp};
inline constexpr PcKey kCtrlPageDown{character::kNone, scan::kCtrlPageDown};
inline constexpr PcKey kCtrlUp{character::kNone, scan::kCtrlUp};
inline constexpr PcKey kF1{character::kNone, scan::kF1};
inline constexpr PcKey kF11{character::kNone, scan::kF11};
}  // namespace key

}  // namespace z27
