/*
 * Pins the two error mappings down code by code, including codes that must fall through to the
 * defaults, so that a case added or moved by mistake shows up as a failure.
 */
#include "platform/windows/windows_errors.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace z27::windows {
namespace {

struct ErrorCase {
  uint32_t code;
  FileError error;
};

// Codes that share a result each have their own row, since dropping one case label would otherwise
// go unnoticed.
TEST(WindowsErrorsTest, EveryCodeOfTheTableGivesItsFileError) {
  const ErrorCase cases[] = {
      {ERROR_SUCCESS, FileError::None},
      {ERROR_FILE_NOT_FOUND, FileError::NotFound},
      {ERROR_PATH_NOT_FOUND, FileError::NotDirectory},
      {ERROR_ALREADY_EXISTS, FileError::Exists},
      {ERROR_FILE_EXISTS, FileError::Exists},
      {ERROR_NOT_SAME_DEVICE, FileError::CrossDevice},
      {ERROR_ACCESS_DENIED, FileError::PermissionDenied},
      {ERROR_SHARING_VIOLATION, FileError::PermissionDenied},
      {ERROR_LOCK_VIOLATION, FileError::PermissionDenied},
      {ERROR_WRITE_PROTECT, FileError::PermissionDenied},
      {ERROR_NOT_READY, FileError::NotReady},
      {ERROR_CRC, FileError::IoError},
      {ERROR_GEN_FAILURE, FileError::IoError},
      {ERROR_IO_DEVICE, FileError::IoError},
      {ERROR_FILENAME_EXCED_RANGE, FileError::NameTooLong},
      // Codes outside the table, the neighbours of those in it among them.
      {ERROR_INVALID_FUNCTION, FileError::Other},
      {ERROR_TOO_MANY_OPEN_FILES, FileError::Other},
      {ERROR_INVALID_NAME, FileError::Other},
      {ERROR_DIR_NOT_EMPTY, FileError::Other},
      {ERROR_BAD_NETPATH, FileError::Other},
      {0xFFFFFFFFu, FileError::Other},
  };
  for (const ErrorCase& c : cases) {
    // The code is printed because all rows share this line.
    EXPECT_EQ(FileErrorOf(c.code), c.error) << "code " << c.code;
  }
}

// Both out-of-memory codes are checked, then a sample of other failures a start can meet.
TEST(WindowsErrorsTest, OnlyTheOutOfMemoryCodesRefuseAStartForLackOfMemory) {
  EXPECT_EQ(StartOutcomeOf(ERROR_NOT_ENOUGH_MEMORY), StartOutcome::OutOfMemory);
  EXPECT_EQ(StartOutcomeOf(ERROR_OUTOFMEMORY), StartOutcome::OutOfMemory);
  // The Win32 error macros are long constants, so the list deduces long; the cast below brings
  // each to the parameter's type.
  for (long error : {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED,
                     ERROR_BAD_EXE_FORMAT, ERROR_INVALID_PARAMETER}) {
    auto code = static_cast<uint32_t>(error);
    EXPECT_EQ(StartOutcomeOf(code), StartOutcome::Refused) << "code " << code;
  }
}

}  // namespace
}  // namespace z27::windows
