// A keyboard for tests, played from a script of keys.
#pragma once

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/key_source.h"

namespace z27 {

// A keyboard played from a script. Keys typed in one burst are waiting while the ones
// before them are handled; between bursts the program has to wait.
class ScriptedKeys : public KeySource {
 public:
  void Burst(std::string_view text) {
    for (char c : text) keys_.push_back(Key{PcKey{static_cast<uint8_t>(c), 0}, false});
    EndBurst();
  }
  void Burst(std::initializer_list<PcKey> keys) {
    for (PcKey key : keys) keys_.push_back(Key{key, false});
    EndBurst();
  }
  // Each character in a burst of its own, as when typed slowly.
  void Slowly(std::string_view text) {
    for (char c : text) Burst(std::string(1, c));
  }

  // The next key of the script; std::runtime_error when the script has none left.
  PcKey ReadKey() override {
    if (keys_.empty()) throw std::runtime_error("the script has no more keys");
    Key key = keys_.front();
    keys_.pop_front();
    return key.key;
  }
  bool KeyWaiting() override {
    ++waitingChecks;
    return !keys_.empty() && !keys_.front().firstOfBurst;
  }
  // Drops the keys waiting now: the rest of the burst being read. Later bursts are typed
  // after the discard.
  void DiscardTypeAhead() override {
    while (!keys_.empty() && !keys_.front().firstOfBurst) keys_.pop_front();
  }
  // No time passes: the keys of the next burst are typed after the pause.
  void Pause(std::chrono::milliseconds) override {}

  int waitingChecks = 0;

 private:
  struct Key {
    PcKey key;
    bool firstOfBurst;
  };
  void EndBurst() {
    for (size_t i = burstStart_; i < keys_.size(); ++i) keys_[i].firstOfBurst = i == burstStart_;
    burstStart_ = keys_.size();
  }
  std::deque<Key> keys_;
  size_t burstStart_ = 0;
};

}  // namespace z27
