// Redirected standard output: where printed text goes when standard output is not the
// terminal.
#pragma once

#include <string_view>

namespace z27 {

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // Queues the bytes. A failed write (a closed pipe) is ignored: the run goes on.
  virtual void Write(std::string_view bytes) = 0;
  // Sends what is queued; called before the program waits and at the end.
  virtual void Flush() = 0;
  // The platform's line end, which every line written here ends with: a line feed on
  // POSIX, CR LF on Windows.
  virtual std::string_view LineEnd() const = 0;
};

}  // namespace z27
