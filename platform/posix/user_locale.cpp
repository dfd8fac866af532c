/*
 * Finds the user's locale name in the environment and judges from its text alone whether it is
 * UTF-8. For other names the C library decodes the bytes from 80h up, one by one, under a locale
 * that is switched in for the calling thread and put back before returning.
 */
#include "platform/posix/user_locale.h"

#include <locale.h>

#include <cstdlib>
#include <cwchar>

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
    // The size test comes first, so `wanted` is never read past its end: in "UTF-8x" four
    // characters match and the "x" fails here.
    if (matched == wanted.size() || lower != wanted[matched]) return false;
    ++matched;
  }
  return matched == wanted.size();
}

namespace {

// The locale name that the C library takes for the character type; empty for none.
std::string_view UserCharacterLocale() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

}  // namespace

bool UserLocaleIsUtf8() { return LocaleNameIsUtf8(UserCharacterLocale()); }

std::optional<ByteCharacters> UserByteCharacters() {
  std::string_view name = UserCharacterLocale();
  if (name.empty() || name == "C" || name == "POSIX" || LocaleNameIsUtf8(name)) return {};
  locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (user == static_cast<locale_t>(0)) return {};
  // MB_CUR_MAX and mbrtowc follow the thread's locale, so the switch precedes both; it must be
  // undone before `user` is freed.
  locale_t own = uselocale(user);
  std::optional<ByteCharacters> characters;
  if (MB_CUR_MAX == 1) {
    characters.emplace();
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
      char in = static_cast<char>(byte);
      wchar_t character = 0;
      std::mbstate_t state{};
      // A byte that does not convert keeps the 0 that emplace() gave it.
      if (std::mbrtowc(&character, &in, 1, &state) == 1) {
        (*characters)[static_cast<size_t>(byte - 0x80)] = static_cast<char32_t>(character);
      }
    }
  }
  uselocale(own);
  freelocale(user);
  return characters;
}

}  // namespace z27::posix
