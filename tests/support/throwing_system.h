// The end of the process, for tests: instead of ending the process, the system port
// throws ProcessEnded with the exit code, and the test catches it.
#pragma once

#include "platform/system_port.h"

namespace z27 {

struct ProcessEnded {
  int exitCode;
};

class ThrowingSystem : public SystemPort {
 public:
  [[noreturn]] void EndProcess(int exitCode) override { throw ProcessEnded{exitCode}; }
};

}  // namespace z27
