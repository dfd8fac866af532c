// TerminalKeys: the keyboard of the terminal as a KeySource. It reads the bytes that
// the terminal sends (in raw mode) and hands them to the KeyDecoder, one PC key at a
// time.
//
// A key whose bytes have only partly arrived is waited for: at most 50 ms after each
// byte, the time a terminal takes at most to send one key's sequence. When nothing
// more arrives, what has been read is decoded as it stands; so a lone ESC is the Esc
// key after 50 ms. When the terminal has gone away (the line hung up), the run ends as
// on a hang-up: the terminal guard ends it by SIGHUP.
#pragma once

#include <functional>
#include <string>

#include "platform/key_source.h"
#include "platform/posix/key_decoder.h"
#include "platform/terminal.h"

namespace z27::posix {

class TerminalKeys : public KeySource {
 public:
  // device and decoder must outlive this object. interruptedWait is called when a
  // wait for a key is interrupted without a byte (the terminal was resized), so that
  // the screen can be drawn again; the wait then goes on.
  TerminalKeys(TerminalDevice& device, const KeyDecoder& decoder,
               std::function<void()> interruptedWait = {});

  // Waits for the next key and returns it.
  PcKey ReadKey() override;
  // True when bytes of a key have been read already, or the terminal has bytes ready
  // now (a look that does not wait).
  bool KeyWaiting() override;
  // Drops the bytes read already and every byte the terminal has ready now.
  void DiscardTypeAhead() override;

  // The wait for the rest of a key's sequence.
  static constexpr int kSequenceTimeoutMs = 50;

 private:
  // Reads one byte into the buffer; false when none came within timeoutMs.
  bool ReadInto(int timeoutMs);

  TerminalDevice& device_;
  const KeyDecoder& decoder_;
  std::function<void()> interruptedWait_;
  std::string buffer_;  // bytes read and not yet decoded
};

}  // namespace z27::posix
