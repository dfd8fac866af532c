// The device-failure rule: which run-time error a failing device gives.
//
// When the system reports a device failure during one of the program's own file
// operations (a directory search, a rename), the operation is abandoned and the
// service raises the run-time error that DeviceFailureError names for the kind of
// failure. The file system reports device failures as FileError values
// (platform/file_system.h): IoError (on POSIX EIO, an I/O error while a directory is
// read or a file examined or renamed) is DeviceFailure::Other on a disk, that is error
// 57, "Device I/O error"; NotReady (a drive without its medium, as Windows reports it)
// is DeviceFailure::NotReady, error 71, "Disk not ready".
//
// Header only, so that the file services can use it without a library of their own.
#pragma once

#include "platform/file_system.h"
#include "services/errors/run_time_error.h"

namespace z27 {

enum class DeviceFailure {
  SharingViolation,
  LockViolation,
  WriteProtected,
  UnknownUnit,
  OutOfPaper,
  WriteFault,
  NotReady,
  UnknownMedia,
  Other,
};

enum class DeviceKind {
  Disk,       // a block device, its file allocation table included
  Character,  // a character device
};

// The run-time error number of a device failure of `kind` on a device of `device`:
// sharing and lock violations and a write-protected disk 70, an unknown unit 68, a
// printer out of paper 27, a write fault 25; on a disk: not ready 71, unknown media 72,
// any other failure 57; on a character device: not ready 24, any other failure 57.
constexpr int DeviceFailureError(DeviceFailure kind, DeviceKind device = DeviceKind::Disk) {
  switch (kind) {
    case DeviceFailure::SharingViolation:
    case DeviceFailure::LockViolation:
    case DeviceFailure::WriteProtected:
      return errors::kPermissionDenied;
    case DeviceFailure::UnknownUnit:
      return errors::kDeviceUnavailable;
    case DeviceFailure::OutOfPaper:
      return errors::kOutOfPaper;
    case DeviceFailure::WriteFault:
      return errors::kDeviceFault;
    case DeviceFailure::NotReady:
      return device == DeviceKind::Disk ? errors::kDiskNotReady : errors::kDeviceTimeout;
    case DeviceFailure::UnknownMedia:
      return device == DeviceKind::Disk ? errors::kDiskMediaError : errors::kDeviceIoError;
    case DeviceFailure::Other:
      return errors::kDeviceIoError;
  }
  return errors::kDeviceIoError;
}

// The kind of device failure that a failed file operation reports: a drive that is not
// ready is NotReady; every other failure of the device is Other.
constexpr DeviceFailure DeviceFailureOf(FileError error) {
  return error == FileError::NotReady ? DeviceFailure::NotReady : DeviceFailure::Other;
}

}  // namespace z27
