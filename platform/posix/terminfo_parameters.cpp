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

// The same walk as ExpandPlainParameters, keeping where each %d writes which parameter.
std::optional<PlainForm> PlainForm::Of(std::string_view capability) {
  constexpr int kDepth = 20;
  uint8_t stack[kDepth];
  int depth = 0;
  bool counted = false;
  PlainForm form;
  for (size_t i = 0; i < capability.size(); ++i) {
    if (capability[i] != '%') {
      form.text_.push_back(capability[i]);
      continue;
    }
    if (++i == capability.size()) return std::nullopt;
    switch (capability[i]) {
      case '%':
        form.text_.push_back('%');
        break;
      case 'i':
        counted = true;
        break;
      case 'p': {
        if (++i == capability.size()) return std::nullopt;
        char number = capability[i];
        if (number < '1' || number > '9' || depth == kDepth) return std::nullopt;
        // A parameter pushed before %i keeps its value.
        stack[depth++] = static_cast<uint8_t>((number - '1') | (counted ? kCounted : 0));
        break;
      }
      case 'd':
        if (depth == 0 || form.count_ == form.numbers_.size() || form.text_.size() > 255) {
          return std::nullopt;
        }
        form.numbers_[form.count_++] =
            Number{static_cast<uint8_t>(form.text_.size()), stack[--depth]};
        break;
      default:
        return std::nullopt;
    }
  }
  return form;
}

void PlainForm::Append(std::string& out, long first, long second) const {
  size_t from = 0;
  for (size_t k = 0; k < count_; ++k) {
    out.append(text_.data() + from, numbers_[k].at - from);
    from = numbers_[k].at;
    char digits[16];
    char* end =
        std::to_chars(digits, digits + sizeof digits, Value(numbers_[k], first, second)).ptr;
    out.append(digits, end);
  }
  out.append(text_.data() + from, text_.size() - from);
}

}  // namespace z27::posix
