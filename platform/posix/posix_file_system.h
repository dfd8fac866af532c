// FileSystem on a POSIX system: the current directory through opendir/readdir,
// lstat/stat and an exclusive rename.
//
// Finding a name without regard to case would cost a pass over the directory for every
// rename. Instead, every pass that reads the directory to its end (the course search
// does) remembers on the way the few names that hold a lower-case letter, and the
// lookups answer from that memory as long as the directory has not changed since: the
// directory's identity and its times of last change are compared on every lookup, and
// the program's own renames keep the memory up to date. Names in upper case need no
// memory: they are looked up directly.
//
// The rename never replaces an entry: renameat2 with RENAME_NOREPLACE (renamex_np with
// RENAME_EXCL on macOS); where the file system refuses that, a hard link to the new name
// and the removal of the old one (with signals from outside held back until both are
// done, so that the file never keeps two names); where that is refused too, a check that the new
// name is free and then rename().
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file_system.h"

namespace z27::posix {

// The errno of a failed call, in the terms of the services.
FileError FileErrorFromErrno(int error);

// The rename strategies behind RenameNoReplace, for the tests: each returns 0 or the
// errno of the failure. RenameByLink gives ENOTSUP when the file system cannot link;
// RenameAfterCheck is the last resort, which another process could overtake.
int RenameExclusive(const char* from, const char* to);
int RenameByLink(const char* from, const char* to);
// RenameByLink that calls `between` (when not null) once the second name is made and
// before the first is removed; signals from outside are held back across the pair.
int RenameByLinkWith(const char* from, const char* to, void (*between)());
int RenameAfterCheck(const char* from, const char* to);

class PosixFileSystem : public FileSystem {
 public:
  // The stream must not outlive the file system.
  std::unique_ptr<DirectoryStream> OpenCurrentDirectory(FileError& error) override;
  FileError Details(std::string_view name, EntryDetails& details) override;
  FileError NamesIgnoringCase(std::string_view name, std::vector<std::string>& names) override;
  FileError RenameNoReplace(std::string_view from, std::string_view to) override;

  // Identity and times of last change of a directory: equal stamps, unchanged entries.
  struct Stamp {
    unsigned long long device = 0, inode = 0;
    long long modifiedSeconds = 0, modifiedNanoseconds = 0;
    long long changedSeconds = 0, changedNanoseconds = 0;
    friend bool operator==(const Stamp&, const Stamp&) = default;
  };
  // The names of a directory that hold a lower-case letter, by their upper-case form,
  // each list in directory order.
  using CaseMemory = std::unordered_map<std::string, std::vector<std::string>>;

  // Called by a stream that has read its directory to the end.
  void RememberPass(const Stamp& stamp, CaseMemory&& memory);

 private:
  FileError ReadWholeDirectory();
  FileError StampOfCurrentDirectory(Stamp& stamp) const;
  void NoteOwnRename(const Stamp& before, std::string_view from, std::string_view to);

  bool memoryValid_ = false;
  Stamp memoryStamp_;
  CaseMemory memory_;
};

}  // namespace z27::posix
