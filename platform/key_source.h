// Keys and bytes for the answer input.
//
// KeySource delivers the keys of the keyboard as PC key codes (character code and scan
// code), decoded from what the terminal sends. ByteSource delivers redirected standard
// input one byte at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>

namespace z27 {

// A key as the PC BIOS keyboard service delivers it: a character code (0 for keys
// without one) and a scan code (0 where the key has none, as for typed characters
// that have no key of their own).
struct PcKey {
  uint8_t character = 0;
  uint8_t scan = 0;
  friend bool operator==(const PcKey&, const PcKey&) = default;
};

// A key that the terminal sent but that has no PC key of its own (an unknown control
// sequence, a character outside the PC character set). The answer line beeps at it.
// Scan code FFh is none that the PC keyboard delivers.
inline constexpr PcKey kKeyWithoutAction{0x00, 0xFF};

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits for the next key. When the terminal has gone away, the run ends inside.
  virtual PcKey ReadKey() = 0;
  // Whether a key is waiting: from what was read already, and a look that does not wait.
  virtual bool KeyWaiting() = 0;
  // Discards every key typed so far.
  virtual void DiscardTypeAhead() = 0;
  // Waits for `time` whatever is typed meanwhile; the keys stay typed ahead.
  virtual void Pause(std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }
};

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next byte of standard input; nothing at its end. On a teletype (a terminal in
  // its own line mode) the terminal's interrupt key gives 03h, the break key.
  virtual std::optional<uint8_t> ReadByte() = 0;
  // Takes the next byte when it is a line feed that is there to be read already (in a
  // file, or waiting in a pipe); never waits, and leaves any other byte where it is.
  // True when it took one.
  virtual bool TakeWaitingLineFeed() = 0;
  // Whether the terminal has shown what is read, and its line end, on standard output
  // already: a teletype that echoes what is typed, with standard output on it.
  virtual bool EchoedOnOutput() const = 0;
};

}  // namespace z27
