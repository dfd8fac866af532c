// The user's locale on a POSIX system: whether the terminal speaks UTF-8.
#pragma once

namespace z27::posix {

// Takes the character type of the user's locale (setlocale(LC_CTYPE, "")) and tells
// whether its character set is UTF-8.
bool UseUserLocaleIsUtf8();

}  // namespace z27::posix
