// The Win32 error codes, in the terms the platform interfaces report: the one place
// where a GetLastError() value becomes a FileError or a StartOutcome.
#pragma once

#include <cstdint>

#include "platform/file_system.h"
#include "platform/process.h"

namespace z27::windows {

// The FileError of a failed file operation: not found, path not found, exists, another
// device, refused (access, sharing, lock, write protection), a drive not ready, a device
// failure (CRC, general failure, I/O device), a name too long; Other for any other code.
FileError FileErrorOf(uint32_t win32Error);

// How a refused start of the interpreter is reported: OutOfMemory for the two
// out-of-memory codes, Refused for every other.
StartOutcome StartOutcomeOf(uint32_t win32Error);

}  // namespace z27::windows
