// The key strings of the terminal descriptions that the tests know, as the terminal
// database of ncurses 6.4 (ncurses-base and ncurses-term) gives them, by their
// terminfo names: the strings of the keys that the key decoder asks for. Kept here so
// that a fuzz target decodes under these descriptions whatever the machine's database
// holds.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace z27 {

struct TerminalKeyStrings {
  const char* terminal;
  std::map<std::string, std::string, std::less<>> strings;  // by terminfo name
};

// xterm, rxvt, putty, screen, linux, vt100, vt52, and "none", a description with no key
// strings at all.
const std::vector<TerminalKeyStrings>& KnownTerminalKeyStrings();

}  // namespace z27
