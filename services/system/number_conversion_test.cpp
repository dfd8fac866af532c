#include "services/system/number_conversion.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace z27 {
namespace {

using Status = ConversionStatus;

constexpr double kLargestFinite = std::numeric_limits<double>::max();
constexpr double kSmallestNormal = std::numeric_limits<double>::min();
constexpr double kSmallestSubnormal = std::numeric_limits<double>::denorm_min();

const char* Name(Status status) {
  switch (status) {
    case Status::Ok:
      return "Ok";
    case Status::Overflow:
      return "Overflow";
    case Status::TypeMismatch:
      return "TypeMismatch";
  }
  return "?";
}

// Shows blanks and control characters of a test text.
std::string Shown(std::string_view text) {
  std::string shown = "\"";
  for (char c : text) {
    if (c == '\t') {
      shown += "\\t";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else {
      shown += c;
    }
  }
  return shown + "\"";
}

uint64_t Bits(double value) { return std::bit_cast<uint64_t>(value); }

// --- The answers of the course choice, as a table ----------------------------------

struct AnswerCase {
  const char* text;
  Status status;
  double value;                            // compared bit for bit when status is Ok
  std::optional<WholeNumberResult> whole;  // RoundToInt16 of the value, when called
};

constexpr WholeNumberResult Whole(int16_t value) { return {Status::Ok, value}; }
constexpr WholeNumberResult kTooBig{Status::Overflow, 0};

const AnswerCase kAnswerCases[] = {
    // The plain answers.
    {"12", Status::Ok, 12, Whole(12)},
    {"1 2", Status::Ok, 12, Whole(12)},
    {"abc", Status::Ok, 0, Whole(0)},
    {"12abc", Status::Ok, 12, Whole(12)},
    {"2.5", Status::Ok, 2.5, Whole(2)},
    {"3.5", Status::Ok, 3.5, Whole(4)},
    {"2.6", Status::Ok, 2.6, Whole(3)},
    {"-0.4", Status::Ok, -0.4, Whole(0)},
    {".5", Status::Ok, 0.5, Whole(0)},
    {"1.2.3", Status::Ok, 1.2, Whole(1)},
    {"1e1", Status::Ok, 10, Whole(10)},
    {"5E", Status::Ok, 5, Whole(5)},
    {"&H1F", Status::Ok, 31, Whole(31)},
    {"&17", Status::Ok, 15, Whole(15)},
    {"&HFFFF", Status::Ok, -1, Whole(-1)},
    {"&H", Status::Ok, 0, Whole(0)},
    {"3%", Status::Ok, 3, Whole(3)},
    {"2.5%", Status::TypeMismatch, 0, std::nullopt},
    {"40000%", Status::TypeMismatch, 0, std::nullopt},
    {"%", Status::TypeMismatch, 0, std::nullopt},
    {"32768", Status::Ok, 32768, kTooBig},
    {"1E400", Status::Overflow, 0, std::nullopt},
    {"1,2", Status::Ok, 1, Whole(1)},
    {"", Status::Ok, 0, Whole(0)},

    // Blanks: skipped at the start, ignored anywhere inside a decimal number.
    {" \t\n 7", Status::Ok, 7, Whole(7)},
    {"- 3", Status::Ok, -3, Whole(-3)},
    {"1 E 2", Status::Ok, 100, Whole(100)},
    {"1\t2\n3\r4", Status::Ok, 1234, Whole(1234)},
    {"\r7", Status::Ok, 7, Whole(7)},
    {"1 . 5 E - 1", Status::Ok, 0.15, Whole(0)},

    // Where a decimal number ends.
    {"1+2", Status::Ok, 1, Whole(1)},
    {"1-2", Status::Ok, 1, Whole(1)},
    {"1E+", Status::Ok, 1, Whole(1)},
    {"5E-", Status::Ok, 5, Whole(5)},
    {"1E2E3", Status::Ok, 100, Whole(100)},
    {"1E2.5", Status::Ok, 100, Whole(100)},
    {"1D2", Status::Ok, 100, Whole(100)},
    {"1d-2", Status::Ok, 0.01, Whole(0)},
    {"1.E2", Status::Ok, 100, Whole(100)},
    {"+.5", Status::Ok, 0.5, Whole(0)},
    {"-.5E1", Status::Ok, -5, Whole(-5)},
    {"-0", Status::Ok, -0.0, Whole(0)},
    {"E5", Status::Ok, 0, Whole(0)},
    {".E5", Status::Ok, 0, Whole(0)},
    {"-", Status::Ok, 0, Whole(0)},
    {"0E99999", Status::Ok, 0, Whole(0)},

    // Only the first 18 significant digits enter the value; the rest keep the magnitude.
    {"1234567890123456789", Status::Ok, 1234567890123456780.0, kTooBig},
    {"00000000000000000000001", Status::Ok, 1, Whole(1)},
    {"0.000000000000000000001", Status::Ok, 1e-21, Whole(0)},
    // 9007199254740993 lies halfway between two doubles: its first 18 digits round to the
    // even one, although the whole text lies above the halfway point.
    {"9007199254740993.0000001", Status::Ok, 9007199254740992.0, kTooBig},
    {"9007199254740995", Status::Ok, 9007199254740996.0, kTooBig},

    // The largest magnitudes: not below the largest finite double is an overflow.
    {"1.7976931348623157E+308", Status::Ok, kLargestFinite, kTooBig},
    {"1.7976931348623158E+308", Status::Overflow, 0, std::nullopt},
    {"-1.7976931348623157E+308", Status::Ok, -kLargestFinite, kTooBig},
    {"-1.7976931348623158E+308", Status::Overflow, 0, std::nullopt},
    {"179769313486231570E291", Status::Ok, kLargestFinite, kTooBig},
    {"179769313486231571E291", Status::Overflow, 0, std::nullopt},
    {"1.79769313486231570999E308", Status::Ok, kLargestFinite, kTooBig},
    {"1E308", Status::Ok, 1e308, kTooBig},
    {"1E309", Status::Overflow, 0, std::nullopt},
    {"1E99999", Status::Overflow, 0, std::nullopt},
    {"0.0001E312", Status::Ok, 1e308, kTooBig},

    // The smallest magnitudes round to a subnormal or to 0.
    {"2.2250738585072014E-308", Status::Ok, kSmallestNormal, Whole(0)},
    {"4.9406564584124654E-324", Status::Ok, kSmallestSubnormal, Whole(0)},
    {"2.4703282292062328E-324", Status::Ok, kSmallestSubnormal, Whole(0)},
    {"2.4703282292062327E-324", Status::Ok, 0, Whole(0)},
    {"-1E-400", Status::Ok, -0.0, Whole(0)},
    {"1E-99999", Status::Ok, 0, Whole(0)},

    // Type marks after a decimal number; blanks before the mark are skipped.
    {"2.5#", Status::Ok, 2.5, Whole(2)},
    {"2.5!", Status::Ok, 2.5, Whole(2)},
    {"#", Status::Ok, 0, Whole(0)},
    {"1 2 %", Status::Ok, 12, Whole(12)},
    {"0%", Status::Ok, 0, Whole(0)},
    {"32767%", Status::Ok, 32767, Whole(32767)},
    {"-32768%", Status::Ok, -32768, Whole(-32768)},
    {"32768%", Status::TypeMismatch, 0, std::nullopt},
    {"1.%", Status::TypeMismatch, 0, std::nullopt},
    {"1E2%", Status::TypeMismatch, 0, std::nullopt},
    {"-%", Status::TypeMismatch, 0, std::nullopt},
    {"00000000000000000000001%", Status::Ok, 1, Whole(1)},
    {"12&", Status::Ok, 12, Whole(12)},
    {"2147483647&", Status::Ok, 2147483647, kTooBig},
    {"-2147483648&", Status::Ok, -2147483648.0, kTooBig},
    {"2147483648&", Status::TypeMismatch, 0, std::nullopt},
    {"2.5&", Status::TypeMismatch, 0, std::nullopt},
    {"1E400%", Status::TypeMismatch, 0, std::nullopt},  // the mark is checked first
    {"1E400#", Status::Overflow, 0, std::nullopt},
    {"12 &H5", Status::Ok, 12, Whole(12)},  // "&" after a decimal number is its mark
    // A carriage return is no leading blank, so the "&" follows an empty decimal number.
    {"\r&H10", Status::TypeMismatch, 0, std::nullopt},
    {"12$", Status::Ok, 12, Whole(12)},

    // Radix forms.
    {"&h1f", Status::Ok, 31, Whole(31)},
    {"&O17", Status::Ok, 15, Whole(15)},
    {"&o17", Status::Ok, 15, Whole(15)},
    {"  &H10", Status::Ok, 16, Whole(16)},
    {"&H+1F", Status::Ok, 31, Whole(31)},
    {"&-17", Status::Ok, -15, Whole(-15)},
    {"&H-", Status::Ok, 0, Whole(0)},
    {"&8", Status::Ok, 0, Whole(0)},
    {"&", Status::Ok, 0, Whole(0)},
    {"&H 1F", Status::Ok, 0, Whole(0)},  // no blanks inside a radix form
    {"&H7FFF", Status::Ok, 32767, Whole(32767)},
    {"&H8000", Status::Ok, -32768, Whole(-32768)},
    {"&H10000", Status::Ok, 65536, kTooBig},
    {"&HFFFFFFFF", Status::Ok, -1, Whole(-1)},
    {"&37777777777", Status::Ok, -1, Whole(-1)},
    {"&H80000000", Status::Ok, -2147483648.0, kTooBig},
    {"&H-1", Status::Ok, -1, Whole(-1)},
    {"&H-8000", Status::Ok, -32768, Whole(-32768)},
    {"&H-FFFF", Status::Ok, -65535, kTooBig},
    {"&H100000000", Status::Overflow, 0, std::nullopt},  // more than 32 bits of digits
    {"&777777777777", Status::Overflow, 0, std::nullopt},

    // Type marks after a radix form, which must follow it directly.
    {"&HFFFF%", Status::Ok, -1, Whole(-1)},
    {"&H8000%", Status::Ok, -32768, Whole(-32768)},
    {"&H10000%", Status::TypeMismatch, 0, std::nullopt},
    {"&HFFFF&", Status::Ok, 65535, kTooBig},
    {"&H7FFFFFFF&", Status::Ok, 2147483647, kTooBig},
    {"&H80000000&", Status::TypeMismatch, 0, std::nullopt},
    {"&H-80000000&", Status::Ok, -2147483648.0, kTooBig},
    {"&H%", Status::TypeMismatch, 0, std::nullopt},
    {"&H&", Status::TypeMismatch, 0, std::nullopt},
    {"&%", Status::TypeMismatch, 0, std::nullopt},
    {"&H-%", Status::TypeMismatch, 0, std::nullopt},
    {"&H#", Status::Ok, 0, Whole(0)},
    {"&H1F!", Status::Ok, 31, Whole(31)},
    {"&H1F %", Status::Ok, 31, Whole(31)},
    {"&H100000000%", Status::TypeMismatch, 0, std::nullopt},
    {"&H100000000&", Status::TypeMismatch, 0, std::nullopt},
    {"&H100000000#", Status::Overflow, 0, std::nullopt},
};

TEST(ParseNumericPrefixTest, AnswersGiveTheirValueAndStatus) {
  for (const AnswerCase& answer : kAnswerCases) {
    SCOPED_TRACE(Shown(answer.text));
    NumberResult result = ParseNumericPrefix(answer.text);
    EXPECT_STREQ(Name(result.status), Name(answer.status));
    if (answer.status == Status::Ok) {
      EXPECT_EQ(Bits(result.value), Bits(answer.value))
          << result.value << " instead of " << answer.value;
    } else {
      EXPECT_EQ(Bits(result.value), Bits(0.0));
    }
    if (answer.whole && result.status == Status::Ok) {
      WholeNumberResult whole = RoundToInt16(result.value);
      EXPECT_STREQ(Name(whole.status), Name(answer.whole->status));
      EXPECT_EQ(whole.value, answer.whole->value);
    }
  }
}

TEST(ParseNumericPrefixTest, ReadsOnlyTheNumberAtTheStart) {
  // The text after the number is not read at all: not even a NUL ends more than it.
  std::string text("42");
  text += '\0';
  text += "99";
  NumberResult result = ParseNumericPrefix(text);
  EXPECT_EQ(result.status, Status::Ok);
  EXPECT_EQ(result.value, 42);
  EXPECT_EQ(ParseNumericPrefix(std::string_view("12345", 2)).value, 12);
}

// --- RoundToInt16 -------------------------------------------------------------------

struct RoundingCase {
  double value;
  WholeNumberResult result;
};

const RoundingCase kRoundingCases[] = {
    {0.5, Whole(0)},
    {1.5, Whole(2)},
    {2.5, Whole(2)},
    {-2.5, Whole(-2)},
    {-0.5, Whole(0)},
    {-1.5, Whole(-2)},
    {-0.0, Whole(0)},
    {0.49999999999999994, Whole(0)},
    {-0.49999999999999994, Whole(0)},
    {0.5000000000000001, Whole(1)},
    {2.4999999999999996, Whole(2)},
    {1e-300, Whole(0)},
    {-1e-300, Whole(0)},
    {32767.4, Whole(32767)},
    {32767.5, kTooBig},
    {32768, kTooBig},
    {-32768.5, Whole(-32768)},
    {-32768.500000001, kTooBig},
    {-32769, kTooBig},
    {65535, kTooBig},  // never wrapped
    {4503599627370497.0, kTooBig},
    {1e300, kTooBig},
    {-1e300, kTooBig},
    {std::numeric_limits<double>::infinity(), kTooBig},
    {-std::numeric_limits<double>::infinity(), kTooBig},
    {std::numeric_limits<double>::quiet_NaN(), kTooBig},
};

TEST(RoundToInt16Test, RoundsHalfwayToEvenAndNeverWraps) {
  for (const RoundingCase& rounding : kRoundingCases) {
    SCOPED_TRACE(rounding.value);
    WholeNumberResult result = RoundToInt16(rounding.value);
    EXPECT_STREQ(Name(result.status), Name(rounding.result.status));
    EXPECT_EQ(result.value, rounding.result.value);
  }
}

TEST(RoundToInt16Test, AgreesWithRoundingToNearestEvenOverTheWholeRange) {
  // Every quarter from beyond -32768 to beyond 32767.
  for (int quarters = -32770 * 4; quarters <= 32770 * 4; ++quarters) {
    double value = quarters / 4.0;
    double nearest = std::nearbyint(value);  // the default mode: to nearest, ties to even
    WholeNumberResult result = RoundToInt16(value);
    if (nearest >= -32768 && nearest <= 32767) {
      ASSERT_EQ(result.status, Status::Ok) << value;
      ASSERT_EQ(result.value, nearest) << value;
    } else {
      ASSERT_EQ(result.status, Status::Overflow) << value;
    }
  }
}

// --- Against the C library's conversion ---------------------------------------------

// A decimal number written twice: as the answer line may hold it (blanks inside, any
// exponent letter) and as strtod reads it.
struct DecimalText {
  std::string answer;
  std::string plain;
};

class DecimalTextMaker {
 public:
  explicit DecimalTextMaker(uint64_t seed) : random_(seed) {}

  // A number of `digits` significant digits (0 gives zeros only) whose leading digit
  // stands at the decimal exponent `target`.
  DecimalText Make(const std::string& digits, int target) {
    std::string sign = Pick({"", "", "+", "-"});
    std::string body = Layout(digits);
    int leading = LeadingExponent(digits, body);
    int exponent = target - leading;
    DecimalText text{sign + body, sign + body};
    if (exponent != 0 || Chance(4)) {
      std::string letter = Pick({"E", "e", "D", "d"});
      std::string exponentSign = exponent < 0 ? "-" : Pick({"", "+"});
      std::string magnitude =
          std::string(static_cast<size_t>(Below(3)), '0') + std::to_string(std::abs(exponent));
      text.answer += letter + exponentSign + magnitude;
      text.plain += "e" + exponentSign + magnitude;
    }
    text.answer = WithBlanks(text.answer);
    return text;
  }

  // `count` significant digits, the first not a zero; some end in runs of 0 or 9.
  std::string Digits(int count) {
    std::string digits;
    for (int i = 0; i < count; ++i) {
      digits += static_cast<char>('0' + (i == 0 ? 1 + Below(9) : Below(10)));
    }
    if (count > 2 && Chance(4)) {
      char run = Chance(2) ? '0' : '9';
      for (int i = 1 + Below(count - 1); i < count; ++i) digits[static_cast<size_t>(i)] = run;
    }
    return digits;
  }

  // The first `count` digits of `constant`, moved by a few units in the last place.
  // REQUIRES: count >= 3.
  std::string Near(uint64_t constant, int count) {
    for (int i = count; i < 18; ++i) constant /= 10;
    constant += static_cast<uint64_t>(Below(41));
    constant -= 20;
    std::string digits = std::to_string(constant);
    while (static_cast<int>(digits.size()) < count) digits += static_cast<char>('0' + Below(10));
    return digits;
  }

  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  bool Chance(int oneIn) { return Below(oneIn) == 0; }
  std::string Pick(std::initializer_list<const char*> choices) {
    return *(choices.begin() + Below(static_cast<int>(choices.size())));
  }

 private:
  // The digits with a point somewhere (or none) and some leading zeros.
  std::string Layout(const std::string& digits) {
    std::string zeros(static_cast<size_t>(Below(3)), '0');
    int size = static_cast<int>(digits.size());
    int point = Below(size + 5) - 3;  // from 3 zeros after the point to past the end
    if (point <= 0)
      return zeros + (Chance(2) ? "." : "0.") + std::string(static_cast<size_t>(-point), '0') +
             digits;
    if (point < size) {
      auto at = static_cast<size_t>(point);
      return zeros + digits.substr(0, at) + "." + digits.substr(at);
    }
    return zeros + digits + (Chance(2) ? "." : "");
  }

  // The decimal exponent of the first significant digit of `body`, without exponent.
  static int LeadingExponent(const std::string& digits, const std::string& body) {
    size_t first = body.find_first_of("123456789");
    if (digits.empty() || first == std::string::npos) return 0;
    size_t point = body.find('.');
    if (point == std::string::npos) point = body.size();
    return point > first ? static_cast<int>(point - first - 1) : -static_cast<int>(first - point);
  }

  std::string WithBlanks(const std::string& text) {
    if (!Chance(3)) return text;
    std::string spaced;
    for (char c : text) {
      if (Chance(4)) spaced += Pick({" ", "\t", "\n", "\r", "  "});
      spaced += c;
    }
    return spaced;
  }

  std::mt19937_64 random_;
};

// Where a generated number lies.
enum class Region { Anywhere, Everyday, Largest, SmallestNormal, Subnormal, SmallestSubnormal };

DecimalText MakeInRegion(DecimalTextMaker& maker, Region region, int count) {
  switch (region) {
    case Region::Anywhere:
      return maker.Make(maker.Digits(count), maker.Below(700) - 360);
    case Region::Everyday:
      return maker.Make(maker.Digits(count), maker.Below(30) - 10);
    case Region::Largest:
      if (maker.Chance(2)) return maker.Make(maker.Digits(count), 306 + maker.Below(4));
      return maker.Make(maker.Near(179769313486231570, std::max(count, 15)), 308);
    case Region::SmallestNormal:
      return maker.Make(maker.Near(222507385850720138, std::max(count, 15)), -308);
    case Region::Subnormal:
      return maker.Make(maker.Digits(count), -324 + maker.Below(17));
    case Region::SmallestSubnormal:
      if (maker.Chance(2)) {
        return maker.Make(maker.Near(247032822920623272, std::max(count, 15)), -324);
      }
      return maker.Make(maker.Near(494065645841246544, std::max(count, 15)), -324);
  }
  return {};
}

// Integers halfway between two neighbouring doubles, with at most 18 digits: an odd
// 54-bit number times a small power of two. A `tail` goes after the 18th digit.
DecimalText MakeHalfway(DecimalTextMaker& maker, const std::string& tail = "") {
  uint64_t spread = 2 * static_cast<uint64_t>(maker.Below(1 << 30));
  uint64_t odd =
      maker.Chance(2) ? (uint64_t{1} << 53) + 1 + spread : (uint64_t{1} << 54) - 1 - spread;
  std::string digits = std::to_string(odd << maker.Below(6));
  int target = static_cast<int>(digits.size()) - 1;
  if (tail.empty()) {
    while (digits.back() == '0') digits.pop_back();  // the power of ten keeps the zeros
  } else {
    digits += std::string(18 - digits.size(), '0') + tail;
  }
  return maker.Make(digits, target);
}

// The text strtod is to read for an answer: the first 18 significant digits, later
// digits before the point turned into zeros and later digits after it left out.
std::string CutTo18Digits(const std::string& plain) {
  std::string cut;
  int significant = 0;
  bool point = false;
  bool exponent = false;
  for (char c : plain) {
    exponent = exponent || c == 'e';
    point = point || c == '.';
    bool digit = c >= '0' && c <= '9';
    if (!exponent && digit && (significant > 0 || c != '0') && ++significant > 18) {
      if (!point) cut += '0';
      continue;
    }
    cut += c;
  }
  return cut;
}

// Whether a digit comes before the exponent, if any.
bool HasMantissaDigit(const std::string& plain) {
  for (char c : plain) {
    if (c == 'e' || c == 'E') return false;
    if (c >= '0' && c <= '9') return true;
  }
  return false;
}

// Whether the exact value of `plain` (digits, a point, an "e" exponent) is not below the
// largest finite double, told from the decimal digits alone: its significant digits and
// the decimal exponent of the first, against the exact expansion of that double (309
// digits, the first at 10^308). Without trailing zeros the digit strings compare as the
// numbers do.
bool ReachesLargestFinite(const std::string& plain) {
  static const std::string largest = [] {
    char digits[400];
    std::snprintf(digits, sizeof digits, "%.0f", kLargestFinite);
    return std::string(digits);
  }();
  size_t end = plain.find('e');
  long exponent = end == std::string::npos ? 0 : std::stol(plain.substr(end + 1));
  std::string mantissa = plain.substr(0, end);
  mantissa.erase(0, mantissa.find_first_not_of("+-"));
  size_t point = mantissa.find('.');
  std::string digits;
  long leading = 0;  // the decimal exponent of the first significant digit
  long place = static_cast<long>(point == std::string::npos ? mantissa.size() : point);
  for (char c : mantissa) {
    if (c == '.') continue;
    --place;
    if (digits.empty() && c == '0') continue;
    if (digits.empty()) leading = place;
    digits += c;
  }
  if (digits.empty()) return false;
  digits.erase(digits.find_last_not_of('0') + 1);
  long top = static_cast<long>(largest.size()) - 1;
  if (leading + exponent != top) return leading + exponent > top;
  return digits >= largest;
}

// The result the course choice must get for a text that strtod reads as `plain`.
// A text without a mantissa digit is no number at all and its answer is +0; C
// libraries disagree on it (one gives -0 for "-.e+12"), so it is not asked.
void ExpectAgreesWithStrtod(const DecimalText& text, int& failures) {
  NumberResult result = ParseNumericPrefix(text.answer);
  double expected = HasMantissaDigit(text.plain) ? std::strtod(text.plain.c_str(), nullptr) : 0.0;
  bool tooBig = ReachesLargestFinite(text.plain);
  bool agrees = tooBig ? result.status == Status::Overflow && result.value == 0
                       : result.status == Status::Ok && Bits(result.value) == Bits(expected);
  if (!agrees && ++failures <= 10) {
    ADD_FAILURE() << Shown(text.answer) << " gives " << Name(result.status) << " " << result.value
                  << "; strtod(" << text.plain << ") gives " << expected
                  << (tooBig ? ", at least the largest finite double" : "");
  }
}

TEST(ParseNumericPrefixTest, AgreesWithStrtodOnNumbersOfUpTo18Digits) {
  DecimalTextMaker maker(20240527);
  const Region regions[] = {Region::Anywhere,       Region::Everyday,  Region::Largest,
                            Region::SmallestNormal, Region::Subnormal, Region::SmallestSubnormal};
  int failures = 0;
  for (Region region : regions) {
    for (int i = 0; i < 50000; ++i) {
      ExpectAgreesWithStrtod(MakeInRegion(maker, region, 1 + maker.Below(18)), failures);
    }
  }
  for (int i = 0; i < 50000; ++i) ExpectAgreesWithStrtod(MakeHalfway(maker), failures);
  for (int i = 0; i < 2000; ++i) ExpectAgreesWithStrtod(maker.Make("", maker.Below(20)), failures);
  EXPECT_EQ(failures, 0);
}

TEST(ParseNumericPrefixTest, AgreesWithStrtodOnTheFirst18DigitsOfLongerNumbers) {
  DecimalTextMaker maker(19850101);
  const Region regions[] = {Region::Anywhere, Region::Everyday, Region::Largest, Region::Subnormal};
  int failures = 0;
  for (Region region : regions) {
    for (int i = 0; i < 25000; ++i) {
      DecimalText text = MakeInRegion(maker, region, 19 + maker.Below(60));
      text.plain = CutTo18Digits(text.plain);
      ExpectAgreesWithStrtod(text, failures);
    }
  }
  for (int i = 0; i < 25000; ++i) {  // halfway in 18 digits, above it in the whole text
    DecimalText text = MakeHalfway(maker, "0000" + std::to_string(1 + maker.Below(1000)));
    text.plain = CutTo18Digits(text.plain);
    ExpectAgreesWithStrtod(text, failures);
  }
  EXPECT_EQ(failures, 0);
}
}  // namespace
}  // namespace z27
