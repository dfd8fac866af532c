// Run-time errors: the fatal failures of a machine service that the program does not
// handle itself.
//
// A service that fails calls RunTimeError with the error's number. RunTimeError does not
// return: it throws RunTimeFailure, which carries the number and the failure place up to
// the program's entry, where the report is written and the run ends (program_end.h).
// No caller catches it on the way; there is no error trapping.
//
// The failure place names the call in the course selection's own code that entered the
// failing service. Every service operation that can fail takes a
// std::source_location as its last argument, defaulted at the caller, and opens a
// ServiceCall with it; the outermost ServiceCall of a call chain is the one that counts,
// so a service that uses another service internally keeps its caller's place.
#pragma once

#include <cstdint>
#include <source_location>
#include <string_view>

namespace z27 {

// Two 16-bit numbers, reported as XXXX:XXXX. The same call gives the same place in every
// run of the same build; two different calls give different places.
struct FailurePlace {
  uint16_t segment = 0;
  uint16_t offset = 0;
  friend bool operator==(const FailurePlace&, const FailurePlace&) = default;
};

// The exception by which RunTimeError leaves the failing service.
struct RunTimeFailure {
  uint8_t number;
  FailurePlace place;
};

// The exception by which the answer input reports a break key (Ctrl-C, Ctrl-Break);
// the program's entry answers it with StopOnBreak.
struct BreakRequested {};

// The place of a call, computed from its source location: the segment from the file's
// name (FileNameOf its path) and the column, the offset from the line.
FailurePlace PlaceOf(const std::source_location& where);

// What follows the last "/" or "\" in `path`; all of it when there is none.
std::string_view FileNameOf(std::string_view path);

// Marks the entry of the program's own code into a service for the lifetime of the
// object. Nested entries (a service calling a service) keep the outermost place.
class ServiceCall {
 public:
  explicit ServiceCall(const std::source_location& where);
  ~ServiceCall();
  ServiceCall(const ServiceCall&) = delete;
  ServiceCall& operator=(const ServiceCall&) = delete;

 private:
  bool outermost_;
};

// The place of the outermost service call in progress; 0000:0000 when none is.
FailurePlace CurrentFailurePlace();

// The numbers of the run-time errors that this system raises; their texts are in the
// message catalogue of the program end.
namespace errors {
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kTypeMismatch = 13;
inline constexpr int kDeviceTimeout = 24;
inline constexpr int kDeviceFault = 25;
inline constexpr int kOutOfPaper = 27;
inline constexpr int kFileNotFound = 53;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kFileAlreadyExists = 58;
inline constexpr int kInputPastEndOfFile = 62;
inline constexpr int kBadFileName = 64;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kDiskMediaError = 72;
inline constexpr int kRenameAcrossDisks = 74;
inline constexpr int kPathNotFound = 76;
}  // namespace errors

// Ends the run with run-time error `number` (1 to 255) at the current failure place.
[[noreturn]] void RunTimeError(int number);

}  // namespace z27
