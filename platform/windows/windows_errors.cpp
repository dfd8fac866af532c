/*
 * Reduces Win32 error codes to the few outcomes the platform interfaces know, by two switches
 * without state. The caller passes the code in, so it has to fetch GetLastError() before another
 * call can overwrite it.
 */
#include "platform/windows/windows_errors.h"

#include <windows.h>

namespace z27::windows {

FileError FileErrorOf(uint32_t win32Error) {
  switch (win32Error) {
    case ERROR_SUCCESS:
      return FileError::None;
    case ERROR_FILE_NOT_FOUND:
      return FileError::NotFound;
    // Kept apart from NotFound; WindowsFileSystem::Details folds the two together again.
    case ERROR_PATH_NOT_FOUND:
      return FileError::NotDirectory;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return FileError::Exists;
    case ERROR_NOT_SAME_DEVICE:
      return FileError::CrossDevice;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return FileError::PermissionDenied;
    case ERROR_NOT_READY:
      return FileError::NotReady;
    case ERROR_CRC:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
      return FileError::IoError;
    case ERROR_FILENAME_EXCED_RANGE:
      return FileError::NameTooLong;
    default:
      return FileError::Other;
  }
}

StartOutcome StartOutcomeOf(uint32_t win32Error) {
  switch (win32Error) {
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return StartOutcome::OutOfMemory;
    // Even ERROR_SUCCESS ends here, so call this only after a start has failed.
    default:
      return StartOutcome::Refused;
  }
}

}  // namespace z27::windows
