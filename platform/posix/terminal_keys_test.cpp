/*
 * Checks how TerminalKeys turns a stream of bytes and pauses into PC keys, without a real
 * terminal. A scripted device hands out queued bytes one at a time and records the timeout of each
 * read, so a test can see both the keys and how long the reader was willing to wait. Timeouts,
 * interrupted waits and a vanished terminal are played by return values, so no test really sleeps.
 */
#include "platform/posix/terminal_keys.h"

#include <gtest/gtest.h>

#include <csignal>
#include <deque>
#include <string>

#include "platform/pc_keys.h"

namespace z27::posix {
namespace {

// A terminal whose input is a script: bytes, and pauses longer than any timeout.
class ScriptedTerminal : public TerminalDevice {
 public:
  // Outside 0 to 255, so no typed byte can be taken for a pause.
  static constexpr int kPause = -100;
  void Type(std::string_view bytes) {
    // Without the cast, a byte such as 0xC3 would become a negative number where char is signed.
    for (char c : bytes) script.push_back(static_cast<unsigned char>(c));
  }
  void Pause() { script.push_back(kPause); }

  bool Write(std::string_view) override { return true; }
  TerminalSize Size() override { return {}; }
  bool TakeResized() override { return false; }
  bool TakeResumed() override { return false; }
  int ReadByte(int timeoutMs) override {
    timeouts.push_back(timeoutMs);
    if (script.empty()) {
      // The test never waits for ever: an unlimited wait on an empty script is an
      // interrupted one, and there is nothing more to come.
      if (timeoutMs < 0) return ++interruptions > 3 ? kGone : kTimedOut;
      return kTimedOut;
    }
    int next = script.front();
    if (next == kPause) {
      // The pause stays queued for timed reads, so each of them times out; only an unlimited wait
      // gets past it.
      if (timeoutMs >= 0) return kTimedOut;
      script.pop_front();
      return ReadByte(timeoutMs);
    }
    script.pop_front();
    return next;
  }

  std::deque<int> script;
  std::vector<int> timeouts;
  int interruptions = 0;
};

KeyStringLookup NoStrings() {
  return [](std::string_view) { return std::string(); };
}

class TerminalKeysTest : public ::testing::Test {
 protected:
  ScriptedTerminal terminal;
  KeyDecoder decoder{NoStrings(), true};
  // Declared last because it keeps references to the two members above.
  TerminalKeys keys{terminal, decoder};
};

TEST_F(TerminalKeysTest, ReadsKeysOneAfterTheOther) {
  terminal.Type("a\x1b[D\xc3\xa9\r");
  EXPECT_EQ(keys.ReadKey(), (PcKey{'a', 0}));
  EXPECT_EQ(keys.ReadKey(), (PcKey{0, scan::kLeft}));
  // The two UTF-8 bytes C3 A9 (é) come out as one key, code 0x82 of the PC character set.
  EXPECT_EQ(keys.ReadKey(), (PcKey{0x82, 0}));
  EXPECT_EQ(keys.ReadKey(), (key::kEnter));
}

TEST_F(TerminalKeysTest, ALoneEscIsTheEscKeyWhenNothingFollowsInTime) {
  terminal.Type("\x1b");
  terminal.Pause();
  terminal.Type("a");
  EXPECT_EQ(keys.ReadKey(), (key::kEsc));
  EXPECT_EQ(keys.ReadKey(), (PcKey{'a', 0}));
  // The wait for the rest of the sequence was the short one.
  EXPECT_EQ(terminal.timeouts[1], TerminalKeys::kSequenceTimeoutMs);
}

TEST_F(TerminalKeysTest, EscFollowedInTimeByALetterIsAnAltKey) {
  terminal.Type("\x1bx");
  EXPECT_EQ(keys.ReadKey(), (PcKey{0, scan::Letter('X')}));
}

TEST_F(TerminalKeysTest, AnUnfinishedSequenceIsSwallowedAfterThePause) {
  terminal.Type("\x1b[1;");
  terminal.Pause();
  terminal.Type("7");
  // All four bytes go with this one key, so the 7 after the pause is read as a plain digit.
  EXPECT_EQ(keys.ReadKey(), kKeyWithoutAction);
  EXPECT_EQ(keys.ReadKey(), (PcKey{'7', 0}));
}

TEST_F(TerminalKeysTest, AKeyIsWaitingFromBytesReadOrReady) {
  EXPECT_FALSE(keys.KeyWaiting());
  EXPECT_EQ(terminal.timeouts.back(), 0);
  terminal.Type("ab");
  EXPECT_TRUE(keys.KeyWaiting());
  EXPECT_EQ(keys.ReadKey(), (PcKey{'a', 0}));
  EXPECT_TRUE(keys.KeyWaiting());
  EXPECT_EQ(keys.ReadKey(), (PcKey{'b', 0}));
  EXPECT_FALSE(keys.KeyWaiting());
}

TEST_F(TerminalKeysTest, DiscardTypeAheadDropsWhatWasTyped) {
  terminal.Type("abc");
  // Moves "a" into the reader's buffer while "bc" stays in the device, so the discard has to empty
  // both.
  EXPECT_TRUE(keys.KeyWaiting());
  keys.DiscardTypeAhead();
  EXPECT_FALSE(keys.KeyWaiting());
  terminal.Type("d");
  EXPECT_EQ(keys.ReadKey(), (PcKey{'d', 0}));
}

TEST(TerminalKeysInterruptTest, AnInterruptedWaitDrawsAgainAndGoesOn) {
  ScriptedTerminal terminal;
  KeyDecoder decoder{NoStrings(), true};
  int draws = 0;
  TerminalKeys keys{terminal, decoder, [&] {
                      ++draws;
                      // Typed during the second interruption, so the third read finds it.
                      if (draws == 2) terminal.Type("z");
                    }};
  EXPECT_EQ(keys.ReadKey(), (PcKey{'z', 0}));
  EXPECT_EQ(draws, 2);
}

void ReadFromAGoneTerminal() {
  ScriptedTerminal terminal;
  // Already past the limit of 3, so the first unlimited read reports the terminal gone.
  terminal.interruptions = 100;
  KeyDecoder decoder{NoStrings(), true};
  TerminalKeys keys{terminal, decoder};
  keys.ReadKey();
}

TEST(TerminalKeysGoneTest, ATerminalThatHasGoneEndsTheRunByHangUp) {
  // The death test runs the call in a child process, so SIGHUP does not end the test program.
  EXPECT_EXIT(ReadFromAGoneTerminal(), ::testing::KilledBySignal(SIGHUP), "");
}

}  // namespace
}  // namespace z27::posix
