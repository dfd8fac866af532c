// FileSystem on a POSIX system: the current directory through opendir/readdir,
// lstat/stat and an exclusive rename.
//
// A search often stops at its first match (the game check does), and the next search
// reads the directory from its start (the course search does). So a pass given up before
// its end is kept, with the names it delivered, and the next pass takes it up while the
// directory is unchanged (the same directory, the same times of last change): it
// delivers those names again and reads on from where the first stopped, which gives the
// names in the same order as a new pass, for the cost of one.
//
// Finding the names that equal a name without regard to case would cost a pass over
// the directory for every rename. Instead, every pass that reads the directory to its
// end (the course search does) remembers on the way the few names that hold a
// lower-case letter, and the lookups answer from that memory as long as the directory
// has not changed since: the directory's identity and its times of last change are
// compared on every lookup, and the program's own renames keep the memory up to date.
// Names in upper case need no memory: they are looked up directly.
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
#include <vector>

#include "platform/file_system.h"

namespace z27::posix {

struct PassMemory;  // what the file system keeps of its passes over the directory

// The errno of a failed call, in the terms of the services.
FileError FileErrorFromErrno(int error);

// The steps of RenameNoReplace that a test watches and steers through a RenameHook.
enum class RenameStep {
  Exclusive,             // the exclusive rename is about to be tried
  ByLink,                // the link to the new name and the removal of the old, likewise
  BetweenLinkAndUnlink,  // the new name is made and the old one not yet removed
};
// Called at each step; at a way (Exclusive, ByLink), false passes over it, as a system
// that refuses the way would.
using RenameHook = bool (*)(RenameStep step);

class PosixFileSystem : public FileSystem {
 public:
  // `hook`, for the tests, watches and steers the steps of RenameNoReplace.
  explicit PosixFileSystem(RenameHook hook = nullptr);
  ~PosixFileSystem() override;

  // The stream must not outlive the file system.
  std::unique_ptr<DirectoryStream> OpenCurrentDirectory(FileError& error) override;
  FileError Details(std::string_view name, EntryDetails& details) override;
  FileError NamesIgnoringCase(std::string_view name, std::vector<std::string>& names) override;
  FileError RenameNoReplace(std::string_view from, std::string_view to) override;

 private:
  RenameHook hook_;
  std::unique_ptr<PassMemory> memory_;
};

}  // namespace z27::posix
