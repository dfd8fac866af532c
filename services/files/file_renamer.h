// FileRenamer: RenameFile, which gives a file of the current directory a new name. It is
// the only operation of the program that changes anything on disk.
//
// Names are in the MS-DOS sense: letters a to z count as A to Z, and blanks at the end
// of the base (just before the first ".") and at the end of the extension only fill
// the name up, so "ABC     .Z20" denotes the file ABC.Z20 (and "ABC     .   " the file
// ABC). The old file is found without regard to letter case, the name exactly as
// written first; only an ordinary file (a regular file or a link to one) is renamed,
// never a directory, device, FIFO or dangling link of that name. It gets the new name in
// upper case. A file whose name equals the new name without regard to case counts as
// existing, unless it is the very file being renamed, and an existing file is never
// replaced.
//
// RenameFile returns only once the file has its new name. Every failure ends the run
// through RunTimeError, placed at the caller, with the directory as it was:
//   64 "Bad file name"       a character below 32 or above 126, one of " + , : ; < = >
//                            [ ] |, a "*", a "?", or a "/" (old name checked first)
//   53 "File not found"      no ordinary file has the old name
//   58 "File already exists" a file has the new name
//   70 "Permission denied"   the directory or the file system may not be written
//   74 "Rename across disks", 76 "Path not found", 57 "Device I/O error" (device
//   failure), 71 "Disk not ready" (a drive not ready), 5 "Illegal function call" for
//   any other refusal.
#pragma once

#include <source_location>
#include <string>

#include "services/files/directory_names.h"

namespace z27 {

class FileRenamer {
 public:
  explicit FileRenamer(DirectoryNames& files) : files_(files) {}

  void RenameFile(const std::string& oldName, const std::string& newName,
                  std::source_location where = std::source_location::current());

  // Whether an ordinary file (a regular file or a link to one) has the name, in the
  // MS-DOS sense and without regard to letter case. A failure of the system to tell
  // ends the run as a refusal of RenameFile does, placed at the caller.
  bool OrdinaryFileExists(const std::string& name,
                          std::source_location where = std::source_location::current());

 private:
  std::string LocateOldFile(const std::string& denoted);
  bool Ordinary(const std::string& candidate);

  DirectoryNames& files_;
};

// The name that a name in the MS-DOS sense denotes, with its filling blanks removed
// (and the "." of an extension that is all blanks); letters keep their case.
std::string DenotedName(const std::string& name);

// Whether RenameFile refuses the name with "Bad file name".
bool BadFileName(const std::string& name);

}  // namespace z27
