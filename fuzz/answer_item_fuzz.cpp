// Any answer line gives either its one item, a piece of the line itself, or the verdict
// that it holds more than one; and any redirected standard input, read answer after
// answer, ends in items and then the end-of-input error, or in a break, never in a
// crash or a read past a buffer.
//
// The first input byte picks whether standard output is redirected too (bit 0); the
// rest is the answer line and the redirected standard input.
//
// The cleared consoles are the same for every input: they are built once, and each
// input reads on a copy of one, so nothing one input did reaches the next and every
// fault reproduces from its input alone.
//
// Code under test: services/console/line_editor.cpp
// Code under test: services/console/answer_input.cpp
// Code under test: services/console/answer_item.cpp
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/console/answer_input.h"
#include "services/console/answer_item.h"
#include "services/errors/run_time_error.h"
#include "tests/support/string_sink.h"

// Every input ends in a thrown error, and before each throw the address checker sweeps
// its whole shadow of the stack for returned frames: a shadow sized from the 8 MB main
// stack costs more than the rest of a short input. A 64 KB one holds this shallow call
// tree many times over, and returned frames are still caught. A quarantine of freed
// memory of 16 MB still holds that of many inputs for the use-after-free checks, and
// keeps the allocator from touching new pages all the time, as the 256 MB one does.
extern "C" const char* __asan_default_options() {
  return "max_uar_stack_size_log=16:quarantine_size_mb=16";
}

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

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

// Redirected standard output, kept so that every byte written is read once.
z27::StringSink output;

z27::TextConsole ClearedConsole(z27::OutputSink* redirectedOutput) {
  z27::TextConsole console(z27::ConsoleSetup{40, 4, nullptr, redirectedOutput});
  console.ClearScreen();
  return console;
}

// The console for this input, reset to the state of a newly built and cleared one:
// index 0 shows the answers on the screen, index 1 has standard output redirected too.
// The screen is the smallest the program runs on, where a whole answer is longer than
// the scroll area; the line view on the other sizes is the key decoder target's.
z27::TextConsole& FreshConsole(size_t index) {
  static const std::array<z27::TextConsole, 2> cleared = {ClearedConsole(nullptr),
                                                          ClearedConsole(&output)};
  static std::array<z27::TextConsole, 2> working = cleared;
  working[index] = cleared[index];
  output.text.clear();
  return working[index];
}

void ReadAll(std::string_view input, size_t consoleIndex) {
  z27::TextConsole& console = FreshConsole(consoleIndex);
  z27::StringBytes bytes{std::string(input)};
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
  Require(console.Position().row >= 1 && console.Position().row <= console.Height());
  Require(console.Position().column >= 1 && console.Position().column <= console.Width() + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  CheckItem(input);
  ReadAll(input, data[0] & 1);
  return 0;
}
