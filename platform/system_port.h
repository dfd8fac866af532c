// The process itself: how the run ends.
#pragma once

namespace z27 {

class SystemPort {
 public:
  virtual ~SystemPort() = default;
  // Ends the process with the exit code. Whatever the program changed in the terminal
  // has been put back before (the end sequence does that).
  [[noreturn]] virtual void EndProcess(int exitCode) = 0;
};

}  // namespace z27
