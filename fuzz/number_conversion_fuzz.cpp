// Any answer line, however strange, converts without a crash or undefined behaviour, to
// one of the three statuses with a finite value, and rounds without one either.
//
// Code under test: services/system/number_conversion.cpp
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "services/system/number_conversion.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

bool IsStatus(z27::ConversionStatus status) {
  return status == z27::ConversionStatus::Ok || status == z27::ConversionStatus::Overflow ||
         status == z27::ConversionStatus::TypeMismatch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  z27::NumberResult number = z27::ParseNumericPrefix(text);
  Require(IsStatus(number.status));
  Require(std::isfinite(number.value));
  Require(number.status == z27::ConversionStatus::Ok || number.value == 0);

  // Blanks before the number change nothing.
  z27::NumberResult behindBlank = z27::ParseNumericPrefix(" " + std::string(text));
  Require(behindBlank.status == number.status);
  Require(std::memcmp(&behindBlank.value, &number.value, sizeof number.value) == 0);

  z27::WholeNumberResult whole = z27::RoundToInt16(number.value);
  Require(whole.status == z27::ConversionStatus::Ok ||
          whole.status == z27::ConversionStatus::Overflow);
  if (whole.status == z27::ConversionStatus::Ok) {
    Require(std::fabs(number.value - whole.value) <= 0.5);
  } else {
    Require(whole.value == 0 && std::fabs(number.value) >= 32767.5);
  }
  return 0;
}
