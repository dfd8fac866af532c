/*
 * Decides from the environment whether the locale's character set is UTF-8: one function picks the
 * variable, the other judges its value.
 */
#include "platform/posix/user_locale.h"

#include <cstdlib>

namespace z27::posix {

bool LocaleNameIsUtf8(std::string_view name) {
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view codeset = name.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  std::string_view wanted = "utf8";
  size_t matched = 0;
  for (char c : codeset) {
    if (c == '-') continue;
    char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    // The length test comes first and keeps the index in range: "UTF-8x" matches four characters,
    // then fails at "x".
    if (matched == wanted.size() || lower != wanted[matched]) return false;
    ++matched;
  }
  return matched == wanted.size();
}

bool UserLocaleIsUtf8() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    // The first non-empty value decides, even when a later variable names UTF-8.
    if (value != nullptr && *value != '\0') return LocaleNameIsUtf8(value);
  }
  return false;
}

}  // namespace z27::posix
