// KeyDecoder: turns the bytes that a terminal sends for its keys into the PC key codes
// (character code and scan code) that the answer line acts on.
//
// The decoder is a pure function over a byte buffer: it reads no device and keeps no
// time. Which bytes are which key comes from three places, in this order:
//   - the application keypad, which sends the characters printed on its keys as SS3 p
//     to SS3 y (the digits), SS3 l m n k j o X (, - . + * / =) and SS3 M (Enter), and
//     on a VT52 as ESC ? with the same final bytes; a description's names for the same
//     bytes (kb2, kf5 on a vt100) do not change them;
//   - the key strings of the terminal database (kcub1, khome, kf1, ...), looked up by
//     name when the first escape sequence reaches the decoder (most answers are typed
//     without one, and the start of the program is spared some 150 lookups);
//   - the usual forms of xterm and its relatives, for terminals whose database entry
//     lacks a key or describes another keypad mode: CSI and SS3 sequences with the
//     modifier parameter (CSI 1;5D is Ctrl-Left), the numbered CSI ~ keys, the rxvt
//     forms and the Linux console's function keys.
// Single bytes are the keys of the PC keyboard that deliver them: 0Dh Enter, 08h and
// 7Fh Backspace, 03h the break key (Ctrl-C), 00h Ctrl-2, other bytes their character.
// ESC followed by a letter or digit is the Alt key of that letter or digit. In a UTF-8
// locale a multi-byte character is its PC code, in a locale of one byte per character
// each byte from 80h up. Anything else that starts with ESC
// and forms no known key is swallowed whole as kKeyWithoutAction.
//
// Not here: waiting. A lone ESC is the Esc key only when nothing follows it within a
// short time; the reader (terminal_keys.h) waits and then asks again with
// moreMayFollow = false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_source.h"
#include "platform/posix/user_locale.h"

namespace z27::posix {

// The byte sequence that the terminal sends for a key, by its terminal-database name
// ("kcub1", "kf1", "kLFT5", ...); empty when the terminal has none.
using KeyStringLookup = std::function<std::string(std::string_view terminfoName)>;

struct DecodedKey {
  PcKey key;
  size_t length = 0;  // bytes of the buffer that the key took, at least 1
  friend bool operator==(const DecodedKey&, const DecodedKey&) = default;
};

class KeyDecoder {
 public:
  // The table of key strings comes from `keyStrings`, asked once, when the first escape
  // sequence is decoded: it must answer until then. `utf8`: the
  // terminal sends UTF-8. Otherwise, with `bytes`, a byte from 80h up is the character
  // that `bytes` gives it (the terminal's character set of one byte per character);
  // without, or where the PC character set lacks it, it is a key without an action.
  KeyDecoder(const KeyStringLookup& keyStrings, bool utf8,
             const std::optional<ByteCharacters>& bytes = std::nullopt);

  // The first key in `bytes`, or nothing when `bytes` is the start of a longer key
  // and moreMayFollow is true (read more and ask again). With moreMayFollow false
  // the result is always a key: what has been read is taken as it stands.
  // REQUIRES: !bytes.empty().
  std::optional<DecodedKey> Decode(std::string_view bytes, bool moreMayFollow) const;

  // The longest key sequence the decoder waits for; past it bytes are swallowed.
  static constexpr size_t kMaxSequence = 32;

 private:
  // A key string: its bytes in strings_ from `at` on (some 220 strings are named, of at
  // most kMaxSequence bytes each: 16 bits hold every start), and its second and third
  // bytes once more, by which a decode passes over most strings without reading them.
  struct Entry {
    uint16_t at;
    uint8_t length;
    char second, third;  // third: 0 for a string of two bytes
    PcKey key;
  };

  // Fills table_ and strings_ from keyStrings_, which is then let go.
  void BuildTable() const;
  void Add(std::string_view bytes, PcKey key) const;
  std::string_view BytesOf(const Entry& entry) const {
    return std::string_view(strings_).substr(entry.at, entry.length);
  }
  std::optional<DecodedKey> DecodeEscape(std::string_view bytes, bool moreMayFollow) const;
  std::optional<DecodedKey> DecodeUtf8(std::string_view bytes, bool moreMayFollow) const;

  // Built at the first escape sequence: until then keyStrings_ holds the lookup.
  mutable bool built_ = false;
  mutable KeyStringLookup keyStrings_;
  mutable std::vector<Entry> table_;  // the key strings in the order they are named
  mutable std::string strings_;       // their bytes, one after the other
  bool utf8_;
  std::array<PcKey, 128> upperBytes_;  // the keys of the bytes from 80h up, not in UTF-8
};

}  // namespace z27::posix
