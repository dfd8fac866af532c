// The parameters of a terminfo control string put in by the program itself, for the
// plain forms that nearly every terminal's cursor moves use: %p1 to %p9 (push a
// parameter), %d (pop it and write it in decimal), %i (count the first two parameters
// from 1, once), %% and literal text. This spares the terminal database's general evaluator
// (tparm) the thousands of strings the renderer asks for; any other form is left to it.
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

}  // namespace z27::posix
