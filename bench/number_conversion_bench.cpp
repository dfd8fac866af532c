// The cost of reading an answer as a number, beside the C library's strtod on the same
// texts: typical answers of the course choice, and long texts whose cost must grow
// linearly with their length.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "services/system/number_conversion.h"

namespace {

// What users type at the course choice: numbers of the menu, some with blanks, a point
// or an exponent, a radix form, and mistakes.
const std::vector<std::string>& TypicalAnswers() {
  static const std::vector<std::string> answers = {
      "1",   "7",    "12",  "42",  "100", " 3",      "5 ",      "2.5",       "3.0",
      "1e1", "&H1F", "abc", "12a", "-1",  "32768",   "0.5",     "1.2.3",     "99",
      "007", "6%",   "15#", "1,2", "+4",  "1000000", "3.14159", "2.71828e0", "88",
  };
  return answers;
}

// A number of `length` characters: digits, with a point after the first 10 when asked.
std::string LongNumber(size_t length, bool point) {
  std::string text;
  for (size_t i = 0; i < length; ++i) text += static_cast<char>('1' + i % 9);
  if (point && length > 10) text[10] = '.';
  return text;
}

// The same digits with a blank between every two, as the answer line may hold them.
std::string LongSpacedNumber(size_t length) {
  std::string text;
  for (size_t i = 0; text.size() < length; ++i) {
    text += static_cast<char>('1' + i % 9);
    if (text.size() < length) text += ' ';
  }
  return text;
}

void ParseTypicalAnswers(benchmark::State& state) {
  const auto& answers = TypicalAnswers();
  for (auto _ : state) {
    for (const std::string& answer : answers) {
      benchmark::DoNotOptimize(z27::ParseNumericPrefix(answer));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(answers.size()));
}

void StrtodTypicalAnswers(benchmark::State& state) {
  const auto& answers = TypicalAnswers();
  for (auto _ : state) {
    for (const std::string& answer : answers) {
      benchmark::DoNotOptimize(std::strtod(answer.c_str(), nullptr));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(answers.size()));
}

template <std::string (*Make)(size_t)>
void ParseLong(benchmark::State& state) {
  std::string text = Make(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(z27::ParseNumericPrefix(text));
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

template <std::string (*Make)(size_t)>
void StrtodLong(benchmark::State& state) {
  std::string text = Make(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(std::strtod(text.c_str(), nullptr));
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

std::string Digits(size_t length) { return LongNumber(length, false); }
std::string DigitsWithPoint(size_t length) { return LongNumber(length, true); }
std::string SpacedDigits(size_t length) { return LongSpacedNumber(length); }

constexpr int64_t kShortest = 16;
constexpr int64_t kLongest = 65535;  // the longest text value

BENCHMARK(ParseTypicalAnswers);
BENCHMARK(StrtodTypicalAnswers);
BENCHMARK(ParseLong<Digits>)->RangeMultiplier(8)->Range(kShortest, kLongest)->Complexity();
BENCHMARK(StrtodLong<Digits>)->RangeMultiplier(8)->Range(kShortest, kLongest)->Complexity();
BENCHMARK(ParseLong<DigitsWithPoint>)->RangeMultiplier(8)->Range(kShortest, kLongest)->Complexity();
BENCHMARK(StrtodLong<DigitsWithPoint>)
    ->RangeMultiplier(8)
    ->Range(kShortest, kLongest)
    ->Complexity();
BENCHMARK(ParseLong<SpacedDigits>)->RangeMultiplier(8)->Range(kShortest, kLongest)->Complexity();

}  // namespace

BENCHMARK_MAIN();
