// The PC character set (code page 437): which Unicode character shows each of its 256
// codes, and which code a typed Unicode character has.
#pragma once

#include <cstdint>
#include <optional>

namespace z27 {

// The Unicode character that shows PC code `code`. Code 0 shows as a blank.
char32_t PcCodeToUnicode(uint8_t code);

// The PC code whose glyph is `character`, if the PC character set has one. Codes 1 to
// 31 and 127 are the symbols the PC shows for them (U+263A is 01h); a blank is 20h.
std::optional<uint8_t> UnicodeToPcCode(char32_t character);

}  // namespace z27
