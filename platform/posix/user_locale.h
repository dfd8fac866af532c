// The user's locale on a POSIX system: whether the terminal speaks UTF-8.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace z27::posix {

// Whether the character type of the user's locale is UTF-8, read from the environment
// the way the C library reads it (LC_ALL, else LC_CTYPE, else LANG; the first that is
// set and not empty). The program's own locale stays "C": nothing in it depends on
// the locale but the glyphs and keys of the terminal.
bool UserLocaleIsUtf8();

// Whether a locale name ("en_GB.UTF-8", "C.utf8", "de_DE.UTF-8@euro") names the UTF-8
// character set: its codeset, between "." and "@", is UTF-8 in any of its spellings
// (letters in either case, with or without "-").
bool LocaleNameIsUtf8(std::string_view name);

// The characters of a character set of one byte per character, by byte from 80h up:
// the Unicode character of each, 0 where the byte is none.
using ByteCharacters = std::array<char32_t, 128>;

// Where the user's locale is not UTF-8 and its character set has one byte per character
// (ISO-8859-1 and the other ISO 8859 sets, KOI8-R, CP1252 ...): the characters of its
// bytes from 80h up, read from the C library's multibyte conversion in that locale (the
// program's own locale stays "C"). Nothing for UTF-8, for plain ASCII, for a locale
// that is not installed and for character sets of several bytes per character.
std::optional<ByteCharacters> UserByteCharacters();

}  // namespace z27::posix
