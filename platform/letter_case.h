// The upper-case form of a name: the letters a to z as A to Z, every other byte as it
// is. It is the form in which names are compared without regard to letter case, by the
// file system (file_system.h) and the file services alike; no locale takes part, so
// that a byte of the PC character set above 7Fh never changes.
#pragma once

#include <string>
#include <string_view>

namespace z27 {

constexpr char UpperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string UpperCase(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = UpperCase(c);
  return upper;
}

}  // namespace z27
