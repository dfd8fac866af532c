#include "services/errors/run_time_error.h"

#include <string_view>

namespace z27 {
namespace {

// The one call chain of the single-threaded program: where the program's own code
// entered the service that is running now. The place is worked out from it only when
// a failure asks for it, not on every call.
std::source_location currentCall;
bool callInProgress = false;

uint16_t Hash16(std::string_view text) {
  uint32_t hash = 2166136261u;  // FNV-1a, folded to 16 bits
  for (char c : text) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  return static_cast<uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
}

}  // namespace

std::string_view FileNameOf(std::string_view path) {
  auto cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

FailurePlace PlaceOf(const std::source_location& where) {
  // The file's name, not its path, so that the place does not depend on where the
  // sources were checked out, whichever separator the compiler wrote; the column tells
  // apart two calls on one line.
  return FailurePlace{static_cast<uint16_t>(Hash16(FileNameOf(where.file_name())) + where.column()),
                      static_cast<uint16_t>(where.line())};
}

ServiceCall::ServiceCall(const std::source_location& where) : outermost_(!callInProgress) {
  if (outermost_) {
    currentCall = where;
    callInProgress = true;
  }
}

ServiceCall::~ServiceCall() {
  if (outermost_) callInProgress = false;
}

FailurePlace CurrentFailurePlace() {
  return callInProgress ? PlaceOf(currentCall) : FailurePlace{};
}

void RunTimeError(int number) {
  throw RunTimeFailure{static_cast<uint8_t>(number), CurrentFailurePlace()};
}

}  // namespace z27
