// Number conversion: turns the answer of the course choice into a course number.
//
// ParseNumericPrefix takes the value of the number at the start of a text, the way the
// answer line has always been read: blanks inside a decimal number do not count, the
// radix forms &H (hexadecimal), &O and & (octal) are understood, and a type mark
// ("#", "!", "%", "&") directly after the number is checked against it. RoundToInt16
// then rounds that value to a signed 16-bit course number.
//
// Both are pure functions of their argument: they keep no state, never print and never
// end the run. A failure is a status for the caller (the course choice) to decide on.
// They do not validate that a text is a number: text that is not a number reads as 0.
#pragma once

#include <cstdint>
#include <string_view>

namespace z27 {

// The result kind of both conversions.
enum class ConversionStatus {
  Ok,           // the value is valid
  Overflow,     // the number does not fit the result type
  TypeMismatch  // a type mark after the number contradicts it (ParseNumericPrefix only)
};

struct NumberResult {
  ConversionStatus status;
  double value;  // the number when status is Ok; 0 otherwise
};

// The value of the number at the start of `text`; the rest of the text is ignored.
//
// Ok: the value, always finite. A decimal number is the correctly rounded double (to
//   nearest, ties to even) of its first 18 significant digits scaled by its power of ten,
//   which may be subnormal or 0 when it is tiny. A text without a number gives 0.
// Overflow: a decimal number whose magnitude is not below the largest finite double
//   (1.7976931348623157081...E+308, exactly), or a radix form whose digits do not fit
//   in 32 bits; the value is 0.
// TypeMismatch: a "%" or "&" type mark that contradicts the number (a point, an exponent
//   letter, no digit, or a value out of the mark's range); the value is 0. The mark is
//   checked before the overflow, so a contradicting mark wins.
NumberResult ParseNumericPrefix(std::string_view text);

struct WholeNumberResult {
  ConversionStatus status;
  int16_t value;  // the rounded number when status is Ok; 0 otherwise
};

// `value` rounded to the nearest whole number, halfway cases to the even one.
//
// Ok: the rounded number, when it lies in -32768 to 32767 (so -32768.5 gives -32768).
// Overflow: the rounded number lies outside that range (32767.5 rounds to 32768), or the
//   value is not finite; the value is never wrapped or clipped.
WholeNumberResult RoundToInt16(double value);

}  // namespace z27
