/*
 * Exercises the key translation without a console: events and input records are built in memory
 * and handed to PcKeyOf and TakeKeysOf. Most of the cases sit in one table, which a single loop
 * walks, comparing character code and scan code apart. Smaller tests cover what the table leaves
 * out: lock bits, the break event, repeat counts, key-up records and records that carry no key.
 * The record tests pass one deque through several calls, so the final comparison checks order and
 * appending as well as the single keys.
 */
#include "platform/windows/console_keys.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <deque>
#include <optional>

#include "platform/pc_keys.h"

namespace z27::windows {
namespace {

// The console reports left and right modifiers as separate bits. The table mostly uses the left
// ones; the keypad Ctrl-Left row uses the right Ctrl, so a translation that tested only the left
// bit would fail there.
constexpr uint32_t kShift = SHIFT_PRESSED;
constexpr uint32_t kCtrl = LEFT_CTRL_PRESSED;
constexpr uint32_t kRightCtrl = RIGHT_CTRL_PRESSED;
constexpr uint32_t kAlt = LEFT_ALT_PRESSED;
// AltGr arrives as right Alt together with left Ctrl. With these bits the character has to win
// over both modifiers: 'Q' with '@' gives Pc('@', 0), while 'Q' with 'q' under plain Alt gives
// character 0 and the letter's scan code.
constexpr uint32_t kAltGr = RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED;
// The cursor block and the keypad share their virtual keys, and this flag is what tells them
// apart: VK_LEFT with it expects 0xE0 as the character, without it key::kLeft.
constexpr uint32_t kGrey = ENHANCED_KEY;
constexpr uint32_t kNumLock = NUMLOCK_ON;

// One row: the three inputs of a ConsoleKeyEvent and the expected result. The name takes no part
// in the check; it is printed on failure, because all rows run inside one test.
struct KeyCase {
  const char* name;
  uint16_t vk;
  uint32_t state;
  char16_t character;
  // An empty value differs from kKeyWithoutAction. F13 is still delivered as a key, though one
  // without action; Shift alone delivers nothing, so a wait for a key would go on.
  std::optional<PcKey> key;  // nothing: no key at all
};

// The character comes first and the scan code second, both plain bytes, so swapped arguments would
// compile unnoticed.
constexpr PcKey Pc(uint8_t character, uint8_t scanCode) { return PcKey{character, scanCode}; }
// Used on either side of the pair: as the character of the grey cursor keys, Pc(kE0, scan::kLeft),
// and as the scan code of grey Enter and grey /, Pc(0x0D, kE0).
constexpr uint8_t kE0 = 0xE0;

// Every key of the answer line's key table and of its other keys, the way the console
// reports it, with the PC key the keyboard service gives for it.
const KeyCase kCases[] = {
    // The editing keys.
    {"Enter", VK_RETURN, 0, u'\r', key::kEnter},
    {"grey Enter", VK_RETURN, kGrey, u'\r', Pc(0x0D, kE0)},
    {"Ctrl-M", 'M', kCtrl, 0x0D, Pc(0x0D, scan::Letter('M'))},
    {"Left (grey)", VK_LEFT, kGrey, 0, Pc(kE0, scan::kLeft)},
    {"Left (keypad)", VK_LEFT, 0, 0, key::kLeft},
    {"Ctrl-]", VK_OEM_6, kCtrl, 0x1D, Pc(0x1D, 0x1B)},
    {"Right (grey)", VK_RIGHT, kGrey, 0, Pc(kE0, scan::kRight)},
    {"Right (keypad)", VK_RIGHT, 0, 0, key::kRight},
    {"Ctrl-\\", VK_OEM_5, kCtrl, 0x1C, Pc(0x1C, 0x2B)},
    {"Ctrl-Left (grey)", VK_LEFT, kGrey | kCtrl, 0, Pc(kE0, scan::kCtrlLeft)},
    {"Ctrl-Left (keypad)", VK_LEFT, kRightCtrl, 0, key::kCtrlLeft},
    {"Ctrl-B", 'B', kCtrl, 0x02, Pc(0x02, scan::Letter('B'))},
    {"Ctrl-Right (grey)", VK_RIGHT, kGrey | kCtrl, 0, Pc(kE0, scan::kCtrlRight)},
    {"Ctrl-F", 'F', kCtrl, 0x06, Pc(0x06, scan::Letter('F'))},
    {"Home (grey)", VK_HOME, kGrey, 0, Pc(kE0, scan::kHome)},
    {"Home (keypad)", VK_HOME, 0, 0, key::kHome},
    {"Ctrl-K", 'K', kCtrl, 0x0B, Pc(0x0B, scan::Letter('K'))},
    {"End (grey)", VK_END, kGrey, 0, Pc(kE0, scan::kEnd)},
    {"End (keypad)", VK_END, 0, 0, key::kEnd},
    {"Ctrl-N", 'N', kCtrl, 0x0E, Pc(0x0E, scan::Letter('N'))},
    {"Ctrl-End (grey)", VK_END, kGrey | kCtrl, 0, Pc(kE0, scan::kCtrlEnd)},
    {"Ctrl-End (keypad)", VK_END, kCtrl, 0, key::kCtrlEnd},
    {"Ctrl-E", 'E', kCtrl, 0x05, Pc(0x05, scan::Letter('E'))},
    {"Esc", VK_ESCAPE, 0, 0x1B, key::kEsc},
    {"Shift-Esc", VK_ESCAPE, kShift, 0x1B, key::kEsc},
    {"Alt-Esc", VK_ESCAPE, kAlt, 0, Pc(0, scan::kEsc)},
    {"Ctrl-U", 'U', kCtrl, 0x15, Pc(0x15, scan::Letter('U'))},
    {"Ctrl-Enter", VK_RETURN, kCtrl, u'\n', key::kCtrlEnter},
    {"Ctrl-grey Enter", VK_RETURN, kCtrl | kGrey, u'\n', Pc(0x0A, kE0)},
    {"Ctrl-J", 'J', kCtrl, 0x0A, Pc(0x0A, scan::Letter('J'))},
    {"Ctrl-Break", VK_CANCEL, kCtrl, 0, key::kCtrlBreak},
    {"Ctrl-C", 'C', kCtrl, 0x03, key::kCtrlC},
    {"Backspace", VK_BACK, 0, 0x08, key::kBackspace},
    {"Ctrl-H", 'H', kCtrl, 0x08, Pc(0x08, scan::Letter('H'))},
    {"Ctrl-Backspace", VK_BACK, kCtrl, 0x7F, Pc(0x7F, scan::kBackspace)},
    {"Alt-Backspace", VK_BACK, kAlt, 0, Pc(0, scan::kBackspace)},
    {"Del (grey)", VK_DELETE, kGrey, 0, Pc(kE0, scan::kDel)},
    {"Del (keypad)", VK_DELETE, 0, 0, key::kDel},
    {"Tab", VK_TAB, 0, u'\t', key::kTab},
    {"Ctrl-I", 'I', kCtrl, 0x09, Pc(0x09, scan::Letter('I'))},
    {"Ins (grey)", VK_INSERT, kGrey, 0, Pc(kE0, scan::kIns)},
    {"Ins (keypad)", VK_INSERT, 0, 0, key::kIns},
    {"Ctrl-R", 'R', kCtrl, 0x12, Pc(0x12, scan::Letter('R'))},
    {"Ctrl-T", 'T', kCtrl, 0x14, Pc(0x14, scan::Letter('T'))},
    // The keys that only beep.
    {"Up (grey)", VK_UP, kGrey, 0, Pc(kE0, scan::kUp)},
    {"Up (keypad)", VK_UP, 0, 0, key::kUp},
    {"Down (grey)", VK_DOWN, kGrey, 0, Pc(kE0, scan::kDown)},
    {"Page Up (grey)", VK_PRIOR, kGrey, 0, Pc(kE0, scan::kPageUp)},
    {"Page Down (keypad)", VK_NEXT, 0, 0, key::kPageDown},
    {"Shift-Page Down (grey)", VK_NEXT, kGrey | kShift, 0, Pc(kE0, scan::kPageDown)},
    {"Ctrl-Home (grey)", VK_HOME, kGrey | kCtrl, 0, Pc(kE0, scan::kCtrlHome)},
    {"Ctrl-Page Up (keypad)", VK_PRIOR, kCtrl, 0, key::kCtrlPageUp},
    {"Ctrl-Page Down (grey)", VK_NEXT, kGrey | kCtrl, 0, Pc(kE0, scan::kCtrlPageDown)},
    {"Ctrl-Up (grey)", VK_UP, kGrey | kCtrl, 0, Pc(kE0, scan::kCtrlUp)},
    {"Alt-Left (grey)", VK_LEFT, kGrey | kAlt, 0, Pc(0, scan::kAltLeft)},
    {"Alt-Del (grey)", VK_DELETE, kGrey | kAlt, 0, Pc(0, scan::kAltDel)},
    {"Shift-Tab", VK_TAB, kShift, 0, key::kShiftTab},
    {"Ctrl-Tab", VK_TAB, kCtrl, 0, Pc(0, 0x94)},
    {"Ctrl-PrtSc", VK_SNAPSHOT, kCtrl | kGrey, 0, Pc(0, scan::kCtrlPrtSc)},
    {"Ctrl-2", '2', kCtrl, 0, key::kCtrl2},
    {"Ctrl-Shift-2", '2', kCtrl | kShift, 0, key::kCtrl2},
    {"Alt-1", '1', kAlt, 0, Pc(0, scan::AltDigit('1'))},
    {"Alt-9", '9', kAlt, 0, Pc(0, scan::AltDigit('9'))},
    {"Alt-0", '0', kAlt, 0, Pc(0, scan::kAlt0)},
    {"Alt--", VK_OEM_MINUS, kAlt, 0, Pc(0, scan::kAltMinus)},
    {"Alt-=", VK_OEM_PLUS, kAlt, 0, Pc(0, scan::kAltEquals)},
    {"F1", VK_F1, 0, 0, key::kF1},
    {"F10", VK_F10, 0, 0, Pc(0, scan::kF10)},
    {"F11", VK_F11, 0, 0, key::kF11},
    {"F12", VK_F12, 0, 0, Pc(0, scan::kF12)},
    {"Shift-F1", VK_F1, kShift, 0, Pc(0, scan::kShiftF1)},
    {"Ctrl-F1", VK_F1, kCtrl, 0, Pc(0, scan::kCtrlF1)},
    {"Alt-F10", VK_F10, kAlt, 0, Pc(0, scan::kAltF10)},
    {"Ctrl-Alt-F3 counts as Alt", VK_F3, kCtrl | kAlt, 0, Pc(0, 0x6A)},
    {"Shift-F11", VK_F11, kShift, 0, Pc(0, scan::kShiftF11)},
    {"Ctrl-F12", VK_F12, kCtrl, 0, Pc(0, 0x8A)},
    {"Alt-F12", VK_F12, kAlt, 0, Pc(0, scan::kAltF12)},
    {"Alt-A", 'A', kAlt, 0, Pc(0, scan::Letter('A'))},
    {"Alt-Q", 'Q', kAlt, u'q', Pc(0, scan::Letter('Q'))},
    {"Alt-M", 'M', kAlt | kShift, 0, Pc(0, scan::Letter('M'))},
    {"Alt-[", VK_OEM_4, kAlt, 0, Pc(0, 0x1A)},
    {"Ctrl-G", 'G', kCtrl, 0x07, Pc(0x07, scan::Letter('G'))},
    {"Ctrl-L", 'L', kCtrl, 0x0C, Pc(0x0C, scan::Letter('L'))},
    {"Ctrl-^", '6', kCtrl | kShift, 0x1E, Pc(0x1E, 0x07)},
    {"Ctrl-6 without a character", '6', kCtrl, 0, Pc(0x1E, 0x07)},
    {"Ctrl-_", VK_OEM_MINUS, kCtrl | kShift, 0x1F, Pc(0x1F, 0x0C)},
    {"Ctrl-minus without a character", VK_OEM_MINUS, kCtrl, 0, Pc(0x1F, 0x0C)},
    {"keypad 5 without Num Lock", VK_CLEAR, 0, 0, Pc(0, scan::kCenter)},
    {"Ctrl-keypad 5", VK_CLEAR, kCtrl, 0, Pc(0, scan::kCtrlCenter)},
    // Characters.
    {"a", 'A', 0, u'a', Pc('a', scan::Letter('A'))},
    {"A", 'A', kShift, u'A', Pc('A', scan::Letter('A'))},
    {"space", VK_SPACE, 0, u' ', Pc(' ', 0x39)},
    {"1", '1', 0, u'1', Pc('1', 0x02)},
    {"!", '1', kShift, u'!', Pc('!', 0x02)},
    {"0", '0', 0, u'0', Pc('0', 0x0B)},
    {"period", VK_OEM_PERIOD, 0, u'.', Pc('.', 0x34)},
    {"keypad 7 with Num Lock", VK_NUMPAD7, kNumLock, u'7', Pc('7', 0x47)},
    {"keypad 0", VK_NUMPAD0, kNumLock, u'0', Pc('0', 0x52)},
    {"keypad *", VK_MULTIPLY, 0, u'*', Pc('*', 0x37)},
    {"keypad -", VK_SUBTRACT, 0, u'-', Pc('-', 0x4A)},
    {"keypad +", VK_ADD, 0, u'+', Pc('+', 0x4E)},
    {"grey /", VK_DIVIDE, kGrey, u'/', Pc('/', kE0)},
    {"Ctrl-A", 'A', kCtrl, 0x01, Pc(0x01, scan::Letter('A'))},
    {"Ctrl-Z", 'Z', kCtrl, 0x1A, Pc(0x1A, scan::Letter('Z'))},
    {"e acute", VK_OEM_2, 0, u'\u00E9', Pc(0x82, 0)},
    {"AltGr-q gives @", 'Q', kAltGr, u'@', Pc('@', 0)},
    {"AltGr-e gives the euro sign, not in the PC set", 'E', kAltGr, u'\u20AC', kKeyWithoutAction},
    {"pasted smiley", VK_PACKET, 0, u'\u263A', Pc(0x01, 0)},
    {"pasted box corner", VK_PACKET, 0, u'\u2510', Pc(0xBF, 0)},
    {"pasted Greek beta", VK_PACKET, 0, u'\u03B2', kKeyWithoutAction},
    {"first half of a pair", VK_PACKET, 0, 0xD83D, kKeyWithoutAction},
    {"a key the PC does not have", VK_BROWSER_BACK, 0, 0, kKeyWithoutAction},
    {"F13", VK_F13, 0, 0, kKeyWithoutAction},
    // No key at all.
    {"Shift alone", VK_SHIFT, kShift, 0, std::nullopt},
    {"Ctrl alone", VK_CONTROL, kCtrl, 0, std::nullopt},
    {"Alt alone", VK_MENU, kAlt, 0, std::nullopt},
    {"Caps Lock", VK_CAPITAL, 0, 0, std::nullopt},
    {"Num Lock", VK_NUMLOCK, kGrey, 0, std::nullopt},
    {"left Windows key", VK_LWIN, kGrey, 0, std::nullopt},
    {"a dead key", VK_OEM_7, 0, 0, std::nullopt},
    {"second half of a pair", VK_PACKET, 0, 0xDE00, std::nullopt},
    {"keypad 4 with Alt (Alt-number entry)", VK_NUMPAD4, kAlt | kNumLock, 0, std::nullopt},
    {"keypad Left with Alt (Alt-number entry)", VK_LEFT, kAlt, 0, std::nullopt},
    {"Ctrl-1 has no code", '1', kCtrl, 0, std::nullopt},
    {"PrtSc alone", VK_SNAPSHOT, kGrey, 0, std::nullopt},
};

// New keys are covered by adding a row to the table; the loop needs no change.
TEST(PcKeyOfTest, EveryKeyOfTheKeyTableGivesThePcKey) {
  for (const KeyCase& c : kCases) {
    std::optional<PcKey> got = PcKeyOf(ConsoleKeyEvent{c.vk, c.state, c.character});
    // This must be an ASSERT: past it, both optionals are filled or both are empty, so testing
    // `got` alone is enough before c.key is dereferenced. The price is that the first row failing
    // here ends the test and hides the rows after it.
    ASSERT_EQ(got.has_value(), c.key.has_value()) << c.name;
    if (got) {
      // Widened to int so that a failure prints a number; a byte type would be printed as a
      // character, unreadable for codes such as 0x0D.
      EXPECT_EQ(int{got->character}, int{c.key->character}) << c.name;
      EXPECT_EQ(int{got->scan}, int{c.key->scan}) << c.name;
    }
  }
}

// Each lock bit is tried alone, after a pass without any, on three kinds of key: a grey cursor
// key, a function key and a letter.
TEST(PcKeyOfTest, LockKeysChangeNothing) {
  // The casts give the braced list one element type, without which the loop could not deduce it:
  // the Windows macros are not unsigned as 0u is.
  for (uint32_t locks : {0u, static_cast<uint32_t>(NUMLOCK_ON), static_cast<uint32_t>(CAPSLOCK_ON),
                         static_cast<uint32_t>(SCROLLLOCK_ON)}) {
    EXPECT_EQ(PcKeyOf(ConsoleKeyEvent{VK_LEFT, kGrey | locks, 0}), Pc(kE0, scan::kLeft));
    EXPECT_EQ(PcKeyOf(ConsoleKeyEvent{VK_F5, locks, 0}), Pc(0, 0x3F));
    // With Caps Lock on, the event here still carries 'x', and 'x' must come out: the case is
    // taken from the character, not worked out from the lock bit.
    EXPECT_EQ(PcKeyOf(ConsoleKeyEvent{'X', locks, u'x'}), Pc('x', scan::Letter('X')));
  }
}

// Ties the two functions together. The table's Ctrl-Break row builds its own event, so it would
// not notice a change in what CtrlBreakEvent returns.
TEST(PcKeyOfTest, TheBreakEventOfTheControlHandlerIsTheZeroKey) {
  EXPECT_EQ(PcKeyOf(CtrlBreakEvent()), key::kCtrlBreak);
}

// Builds a key record with one press and no modifiers unless told otherwise. The record starts
// zeroed and its virtual scan code stays 0, so the expected scan codes have to come from the
// virtual key and the character.
INPUT_RECORD KeyRecord(bool down, uint16_t vk, char16_t c, WORD repeat = 1, uint32_t state = 0) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down;
  record.Event.KeyEvent.wRepeatCount = repeat;
  record.Event.KeyEvent.wVirtualKeyCode = vk;
  record.Event.KeyEvent.dwControlKeyState = state;
  record.Event.KeyEvent.uChar.UnicodeChar = c;
  return record;
}

// The records add 3, 1, 0, 0 and 1 keys to the same deque, hence the five keys expected at the
// end.
TEST(TakeKeysOfTest, InputRecordsGiveTheirKeys) {
  std::deque<PcKey> keys;
  INPUT_RECORD record = KeyRecord(true, 'X', u'x', 3);
  // The result tells of a size change, not of keys: it is false here although three keys were
  // added.
  EXPECT_FALSE(TakeKeysOf(record, keys));
  record = KeyRecord(true, VK_LEFT, 0, 0, kGrey);  // a repeat count of 0 is one key
  TakeKeysOf(record, keys);
  record = KeyRecord(false, 'X', u'x');  // released: no key
  TakeKeysOf(record, keys);
  record = KeyRecord(true, VK_SHIFT, 0, 1, kShift);  // a lone modifier: no key
  TakeKeysOf(record, keys);
  // The release of 'X' above carried a character too and gave nothing, so it is the Alt key that
  // makes this one count. Code 130 is 0x82, the PC code of the accented e, and it comes with scan
  // code 0.
  record = KeyRecord(false, VK_MENU, u'\u00E9');  // Alt released after Alt-130
  TakeKeysOf(record, keys);
  EXPECT_EQ(keys,
            (std::deque<PcKey>{Pc('x', scan::Letter('X')), Pc('x', scan::Letter('X')),
                               Pc('x', scan::Letter('X')), Pc(kE0, scan::kLeft), Pc(0x82, 0)}));
}

// The record is zeroed and only its type changes between calls, so the type alone has to decide
// the outcome.
TEST(TakeKeysOfTest, AChangeOfTheWindowsSizeIsToldAndOtherEventsGiveNothing) {
  std::deque<PcKey> keys;
  INPUT_RECORD record{};
  record.EventType = WINDOW_BUFFER_SIZE_EVENT;
  EXPECT_TRUE(TakeKeysOf(record, keys));
  for (WORD type : {FOCUS_EVENT, MENU_EVENT, MOUSE_EVENT}) {
    record.EventType = type;
    EXPECT_FALSE(TakeKeysOf(record, keys));
  }
  // Checked after all four records, so it also shows that the size change is reported by the
  // return value alone and queues no key.
  EXPECT_TRUE(keys.empty());
}

}  // namespace
}  // namespace z27::windows
