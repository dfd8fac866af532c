#include "services/system/number_conversion.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <optional>

namespace z27 {
namespace {

// Only this many significant digits of a decimal mantissa enter the value; they always
// fit the 64-bit mantissa exactly.
constexpr int kValueDigits = 18;
// The exponent's digits saturate here.
constexpr int32_t kLargestExponent = 32767;
// The power of ten that scales the mantissa is held to this range; beyond it every
// mantissa of 1 to 18 digits is already 0 or an overflow.
constexpr int64_t kLowestPower = -346;
constexpr int64_t kHighestPower = 314;
// The largest finite double is 1.79769313486231570|81452742...E+308: an 18-digit
// mantissa at that decimal exponent reaches it once it exceeds these digits.
constexpr uint64_t kLargestFiniteDigits = 179769313486231570;
constexpr int64_t kLargestFiniteExponent = 308;

// Whole numbers up to 2^53 and powers of ten up to 10^22 are exact doubles. One
// operation on them is rounded once only where doubles are computed in their own
// format, to nearest (the program's floating-point setting, never changed). Where they
// are computed wider (x87 code of 32-bit x86) and rounded to double afterwards, the
// result may differ from the one rounding, so there strtod converts every number.
constexpr bool kArithmeticRoundsToDouble = FLT_EVAL_METHOD == 0;
constexpr uint64_t kExactMantissa = uint64_t{1} << 53;
constexpr int64_t kExactPowers = 22;
constexpr double kPowersOfTen[kExactPowers + 1] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22,
};

// --- Reading the text -------------------------------------------------------------

// The character at `pos`, or NUL past the end. A NUL in the text ends a number just as
// the end does and is no type mark, so the two need not be told apart.
char CharAt(std::string_view text, size_t pos) { return pos < text.size() ? text[pos] : '\0'; }

bool IsLeadingBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Inside a decimal number these do not count at all, wherever they stand.
bool IsIgnoredInDecimal(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool IsExponentLetter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// The value of `c` as a digit of `base` (8 or 16), or -1.
int RadixDigit(char c, int base) {
  int digit = -1;
  if (IsDecimalDigit(c)) {
    digit = c - '0';
  } else if (c >= 'A' && c <= 'F') {
    digit = c - 'A' + 10;
  } else if (c >= 'a' && c <= 'f') {
    digit = c - 'a' + 10;
  }
  return digit < base ? digit : -1;
}

// Walks a decimal number, stepping over the characters that do not count in it.
class DecimalReader {
 public:
  DecimalReader(std::string_view text, size_t pos) : text_(text), pos_(pos) {}
  // The next character that counts, or NUL at the end.
  char Peek() {
    while (pos_ < text_.size() && IsIgnoredInDecimal(text_[pos_])) ++pos_;
    return CharAt(text_, pos_);
  }
  void Advance() { ++pos_; }

 private:
  std::string_view text_;
  size_t pos_;
};

// --- What was read ----------------------------------------------------------------

// A number as read, before its type mark is checked.
struct ReadNumber {
  bool anyDigit = false;
  // The number as written, when it is one that a "%" or "&" mark can accept.
  std::optional<int64_t> whole;
  bool overflow = false;  // too large for its result
  double value = 0;       // valid unless overflow
};

// A type mark and the whole numbers it accepts; "#" and "!" accept any number.
struct TypeMark {
  char symbol;
  bool wholeOnly;
  int64_t lowest;
  int64_t highest;
};

constexpr TypeMark kTypeMarks[] = {
    {'#', false, 0, 0},
    {'!', false, 0, 0},
    {'%', true, INT16_MIN, INT16_MAX},
    {'&', true, INT32_MIN, INT32_MAX},
};

bool Contradicts(const TypeMark& mark, const ReadNumber& number) {
  if (!mark.wholeOnly) return false;
  return !number.anyDigit || !number.whole || *number.whole < mark.lowest ||
         *number.whole > mark.highest;
}

// The result of a number followed by `next`: the type mark first, then the overflow.
NumberResult Judge(const ReadNumber& number, char next) {
  for (const TypeMark& mark : kTypeMarks) {
    if (mark.symbol == next && Contradicts(mark, number)) {
      return {ConversionStatus::TypeMismatch, 0};
    }
  }
  if (number.overflow) return {ConversionStatus::Overflow, 0};
  return {ConversionStatus::Ok, number.value};
}

// --- Radix forms ------------------------------------------------------------------

struct RadixDigits {
  bool negative = false;
  bool anyDigit = false;
  bool tooLong = false;  // the digits do not fit in 32 bits
  uint32_t digits = 0;
};

// The 32-bit reading: the digits negated for "-" and taken as a signed number; when
// that has no upper 16 bits it is read as a 16-bit number, unless an "&" mark follows,
// which asks for the digits with their sign as they stand.
int64_t RadixValue(const RadixDigits& radix, char next) {
  if (next == '&') {
    return radix.negative ? -static_cast<int64_t>(radix.digits) : radix.digits;
  }
  uint32_t bits = radix.negative ? 0u - radix.digits : radix.digits;
  if ((bits >> 16) == 0) return static_cast<int16_t>(bits);
  return static_cast<int32_t>(bits);
}

// `pos` is just past the "&". No blanks are skipped anywhere in a radix form.
NumberResult ParseRadix(std::string_view text, size_t pos) {
  int base = 8;
  char letter = CharAt(text, pos);
  if (letter == 'H' || letter == 'h') {
    base = 16;
    ++pos;
  } else if (letter == 'O' || letter == 'o') {
    ++pos;
  }
  RadixDigits radix;
  if (CharAt(text, pos) == '+' || CharAt(text, pos) == '-') {
    radix.negative = text[pos++] == '-';
  }
  for (int digit; (digit = RadixDigit(CharAt(text, pos), base)) >= 0; ++pos) {
    uint64_t grown =
        uint64_t{radix.digits} * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    radix.tooLong = radix.tooLong || grown > UINT32_MAX;
    radix.digits = static_cast<uint32_t>(grown);
    radix.anyDigit = true;
  }
  char next = CharAt(text, pos);
  ReadNumber number;
  number.anyDigit = radix.anyDigit;
  number.overflow = radix.tooLong;
  if (!radix.tooLong) {
    number.whole = RadixValue(radix, next);
    number.value = static_cast<double>(*number.whole);
  }
  return Judge(number, next);
}

// --- Decimal numbers --------------------------------------------------------------

struct DecimalDigits {
  bool negative = false;
  bool anyDigit = false;
  bool point = false;
  bool exponentLetter = false;
  uint64_t mantissa = 0;  // the significant digits that enter the value
  int mantissaDigits = 0;
  int64_t shift = 0;     // the power of ten implied by the point and the dropped digits
  int32_t exponent = 0;  // as written, saturated

  void AddDigit(int digit) {
    anyDigit = true;
    if (mantissaDigits == 0 && digit == 0) {  // a leading zero only places the point
      shift -= point ? 1 : 0;
    } else if (mantissaDigits < kValueDigits) {
      mantissa = mantissa * 10 + static_cast<uint64_t>(digit);
      ++mantissaDigits;
      shift -= point ? 1 : 0;
    } else {  // dropped, but a dropped digit before the point still counts
      shift += point ? 0 : 1;
    }
  }

  int64_t Power() const { return std::clamp(shift + exponent, kLowestPower, kHighestPower); }
};

void ReadExponent(DecimalReader& in, DecimalDigits& number) {
  bool negative = false;
  char c = in.Peek();
  if (c == '+' || c == '-') {
    negative = c == '-';
    in.Advance();
    c = in.Peek();
  }
  int32_t exponent = 0;
  for (; IsDecimalDigit(c); in.Advance(), c = in.Peek()) {
    exponent = std::min(exponent * 10 + (c - '0'), kLargestExponent);
  }
  number.exponent = negative ? -exponent : exponent;
}

// Reads a decimal number; `in` is left on the character that follows it.
DecimalDigits ReadDecimal(DecimalReader& in) {
  DecimalDigits number;
  char c = in.Peek();
  if (c == '+' || c == '-') {
    number.negative = c == '-';
    in.Advance();
    c = in.Peek();
  }
  for (;; in.Advance(), c = in.Peek()) {
    if (IsDecimalDigit(c)) {
      number.AddDigit(c - '0');
    } else if (c == '.' && !number.point) {
      number.point = true;
    } else {
      break;
    }
  }
  if (IsExponentLetter(c)) {
    number.exponentLetter = true;
    in.Advance();
    ReadExponent(in, number);
  }
  return number;
}

// Whether mantissa * 10^power, exactly, is not below the largest finite double.
bool ReachesLargestFinite(uint64_t mantissa, int mantissaDigits, int64_t power) {
  if (mantissaDigits == 0) return false;
  int64_t leadingExponent = power + mantissaDigits - 1;
  if (leadingExponent != kLargestFiniteExponent) {
    return leadingExponent > kLargestFiniteExponent;
  }
  for (int i = mantissaDigits; i < kValueDigits; ++i) mantissa *= 10;
  // The largest finite double has more than 18 significant digits, so no 18-digit
  // mantissa equals it: reaching it means exceeding its first 18 digits.
  return mantissa > kLargestFiniteDigits;
}

// mantissa * 10^power rounded once to the nearest double, ties to even. The decimal
// text "<mantissa>e<power>" is handed to the C library's correctly rounded strtod (the
// program never changes its locale: the decimal point is ".").
double RoundToDouble(uint64_t mantissa, int64_t power) {
  if (mantissa == 0) return 0;
  // Most answers are small: when the mantissa and the power of ten are both exact
  // doubles, one multiplication or division is the one correct rounding.
  if (kArithmeticRoundsToDouble && mantissa <= kExactMantissa && power >= -kExactPowers &&
      power <= kExactPowers) {
    double scale = kPowersOfTen[power < 0 ? -power : power];
    double exact = static_cast<double>(mantissa);
    return power < 0 ? exact / scale : exact * scale;
  }
  constexpr size_t kMantissaRoom = 20;  // 18 digits and room to spare
  char buffer[kMantissaRoom + 24];      // with room for the NUL
  char* end = std::to_chars(buffer, buffer + kMantissaRoom, mantissa).ptr;
  *end++ = 'e';
  end = std::to_chars(end, buffer + sizeof buffer, power).ptr;
  *end = '\0';
  // The largest magnitudes were turned away as an overflow before; too small a value
  // comes back as 0.
  char* stop = nullptr;
  double value = std::strtod(buffer, &stop);
  assert(stop == end);
  return value;
}

NumberResult ParseDecimal(std::string_view text, size_t pos) {
  DecimalReader in(text, pos);
  DecimalDigits digits = ReadDecimal(in);
  int64_t power = digits.Power();
  ReadNumber number;
  number.anyDigit = digits.anyDigit;
  if (!digits.point && !digits.exponentLetter && digits.shift == 0) {
    int64_t magnitude = static_cast<int64_t>(digits.mantissa);
    number.whole = digits.negative ? -magnitude : magnitude;
  }
  number.overflow = ReachesLargestFinite(digits.mantissa, digits.mantissaDigits, power);
  if (!number.overflow && digits.anyDigit) {
    double magnitude = RoundToDouble(digits.mantissa, power);
    number.value = digits.negative ? -magnitude : magnitude;
  }
  return Judge(number, in.Peek());
}

}  // namespace

NumberResult ParseNumericPrefix(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && IsLeadingBlank(text[pos])) ++pos;
  if (CharAt(text, pos) == '&') return ParseRadix(text, pos + 1);
  return ParseDecimal(text, pos);
}

WholeNumberResult RoundToInt16(double value) {
  // No answer comes here with one: ParseNumericPrefix's values are always finite.
  if (!std::isfinite(value)) return {ConversionStatus::Overflow, 0};
  // Rounded on the magnitude so that both signs round alike. For a positive double the
  // fraction above its floor is exact: below 1 it is the double itself, and from 1 on
  // the floor is at least half the double, so their difference is a double too.
  double magnitude = std::fabs(value);
  double below = std::floor(magnitude);
  double fraction = magnitude - below;
  // From 2^53 on every double is even; below it the floor fits a whole number exactly.
  bool odd = below < static_cast<double>(kExactMantissa) && (static_cast<uint64_t>(below) & 1) != 0;
  bool up = fraction > 0.5 || (fraction == 0.5 && odd);
  double rounded = std::copysign(up ? below + 1 : below, value);
  if (rounded < INT16_MIN || rounded > INT16_MAX) return {ConversionStatus::Overflow, 0};
  return {ConversionStatus::Ok, static_cast<int16_t>(rounded)};
}

}  // namespace z27
