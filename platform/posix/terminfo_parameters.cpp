#include "platform/posix/terminfo_parameters.h"

#include <charconv>

namespace z27::posix {

bool ExpandPlainParameters(std::string_view capability, long first, long second, std::string& out) {
  constexpr int kDepth = 20;  // tparm's stack: deeper pushes are not for this evaluator
  long parameters[9] = {first, second, 0, 0, 0, 0, 0, 0, 0};
  long stack[kDepth];
  int depth = 0;
  bool counted = false;
  out.clear();
  for (size_t i = 0; i < capability.size(); ++i) {
    if (capability[i] != '%') {
      out.push_back(capability[i]);
      continue;
    }
    if (++i == capability.size()) return false;
    switch (capability[i]) {
      case '%':
        out.push_back('%');
        break;
      case 'i':
        // As tparm does it: once per string, however often it stands there.
        if (!counted) {
          ++parameters[0];
          ++parameters[1];
          counted = true;
        }
        break;
      case 'p': {
        if (++i == capability.size()) return false;
        char number = capability[i];
        if (number < '1' || number > '9' || depth == kDepth) return false;
        stack[depth++] = parameters[number - '1'];
        break;
      }
      case 'd': {
        // tparm pops an empty stack differently for strings without any push: not plain.
        if (depth == 0) return false;
        // tparm writes the value as an int.
        int value = static_cast<int>(stack[--depth]);
        char digits[16];
        char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out.append(digits, end);
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

}  // namespace z27::posix
