// The user's locale on a POSIX system: whether the terminal speaks UTF-8.
#pragma once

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

}  // namespace z27::posix
