// Any answer line gives either its one item, a piece of the line itself, or the verdict
// that it holds more than one; and any redirected standard input, read answer after
// answer, ends in items and then the end-of-input error, or in a break, never in a
// crash or a read past a buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/console/answer_input.h"
#include "services/console/answer_item.h"
#include "services/system/run_time_error.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

class Bytes : public z27::ByteSource {
 public:
  explicit Bytes(std::string_view bytes) : bytes_(bytes) {}
  std::optional<uint8_t> ReadByte() override {
    if (at_ >= bytes_.size()) return std::nullopt;
    return static_cast<uint8_t>(bytes_[at_++]);
  }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

void CheckItem(std::string_view line) {
  std::optional<std::string> item = z27::TakeAnswerItem(line);
  if (item) {
    Require(item->size() <= line.size());
    Require(line.find(*item) != std::string_view::npos);
  } else {
    // Only a comma, or a closing quote with more after it, makes a second item.
    Require(line.find(',') != std::string_view::npos || line.find('"') != line.rfind('"'));
  }
}

void ReadAll(std::string_view input) {
  z27::TextConsole console(z27::ConsoleSetup{80, 25, nullptr, nullptr});
  console.ClearScreen();
  Bytes bytes(input);
  z27::AnswerInput answers(console, nullptr, &bytes);
  try {
    for (size_t i = 0; i <= input.size(); ++i) {
      std::string item = answers.ReadAnswer("? ");
      Require(item.size() <= 255);
    }
    Require(false);  // every call takes at least one byte, so the input must run out
  } catch (const z27::RunTimeFailure& failure) {
    Require(failure.number == 62);
  } catch (const z27::BreakRequested&) {
    Require(input.find('\x03') != std::string_view::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckItem(input);
  ReadAll(input);
  return 0;
}
