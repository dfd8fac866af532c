// The device-failure rule: which run-time error a failing device gives.
//
// When the system reports a device failure during one of the program's own file
// operations (a directory search, a rename), the operation is abandoned and the
// service raises the run-time error that DeviceFailureError names for the kind of
// failure. The file system reports device failures as FileError values
// (platform/file_system.h): NotReady (a drive without its medium, as Windows reports
// it) is DeviceFailure::NotReady, error 71, "Disk not ready"; every other failure of the
// device (on POSIX EIO, an I/O error while a directory is read or a file examined or
// renamed) is DeviceFailure::Other, error 57, "Device I/O error". The devices are
// disks: the program's file operations reach no other kind.
//
// Header only, so that the file services can use it without a library of their own.
#pragma once

#include "platform/file_system.h"
#include "services/errors/run_time_error.h"

namespace z27 {

enum class DeviceFailure {
  NotReady,
  Other,
};

// The run-time error number of a device failure of `kind` on a disk: not ready 71, any
// other failure 57.
constexpr int DeviceFailureError(DeviceFailure kind) {
  return kind == DeviceFailure::NotReady ? errors::kDiskNotReady : errors::kDeviceIoError;
}

// The kind of device failure that a failed file operation reports: a drive that is not
// ready is NotReady; every other failure of the device is Other.
constexpr DeviceFailure DeviceFailureOf(FileError error) {
  return error == FileError::NotReady ? DeviceFailure::NotReady : DeviceFailure::Other;
}

}  // namespace z27
