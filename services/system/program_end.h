// LOCAL STUB, not committed: stands in for the program end until it lands on main.
#pragma once
namespace z27 {
struct ProgramEnded {};
class ProgramEnd {
 public:
  [[noreturn]] void EndProgram() { throw ProgramEnded{}; }
};
}  // namespace z27
