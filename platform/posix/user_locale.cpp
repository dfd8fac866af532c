#include "platform/posix/user_locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>

namespace z27::posix {

bool UseUserLocaleIsUtf8() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace z27::posix
