// The parameters of a terminfo control string put in by the program itself, for the
// plain forms that nearly every terminal's cursor moves use: %p1 to %p9 (push a
// parameter), %d (pop it and write it in decimal), %i (count the first two parameters
// from 1, once), %% and literal text, which spares the terminal database's general
// evaluator (tparm) the strings the renderer asks for; any other form is left to it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace z27::posix {

// The capability (without padding) with its parameters `first` and `second` (the
// others 0) put in, as tparm puts them in, into `out`. False, with `out` unspecified,
// when the capability uses a form beyond the plain ones: tparm must then do it.
bool ExpandPlainParameters(std::string_view capability, long first, long second, std::string& out);

// A plain capability taken apart once, for expansions and lengths without walking it
// again: the renderer weighs far more moves than it sends, and sends many.
class PlainForm {
 public:
  // Nothing where ExpandPlainParameters leaves the capability to tparm, or where it
  // writes more numbers than are kept here.
  static std::optional<PlainForm> Of(std::string_view capability);
  // What ExpandPlainParameters(capability, first, second, out) gives, appended to out.
  void Append(std::string& out, long first, long second) const;
  // Its length.
  size_t Length(long first, long second) const;

 private:
  static constexpr uint8_t kCounted = 0x10;  // pushed after %i: counted from 1
  struct Number {
    uint8_t at;         // where in text_ the number goes
    uint8_t parameter;  // 0 to 8, with kCounted
  };
  int Value(Number number, long first, long second) const;
  std::string text_;  // the capability's bytes without its numbers
  std::array<Number, 4> numbers_{};
  size_t count_ = 0;
};

inline int PlainForm::Value(Number number, long first, long second) const {
  int parameter = number.parameter & ~kCounted;
  long value = parameter == 0 ? first : parameter == 1 ? second : 0;
  if (parameter < 2 && (number.parameter & kCounted) != 0) ++value;
  return static_cast<int>(value);
}

// The digits, and the sign, that std::to_chars writes for each number.
inline size_t PlainForm::Length(long first, long second) const {
  size_t bytes = text_.size();
  for (size_t k = 0; k < count_; ++k) {
    int value = Value(numbers_[k], first, second);
    unsigned magnitude =
        value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    bytes += value < 0 ? 2 : 1;
    for (; magnitude >= 10; magnitude /= 10) ++bytes;
  }
  return bytes;
}

}  // namespace z27::posix
