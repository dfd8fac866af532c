// FileSystem on a POSIX system: the current directory through opendir/readdir,
// lstat/stat and a rename that never replaces an entry (the README's map tells its ways).
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "platform/file_system.h"

namespace z27::posix {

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
  explicit PosixFileSystem(RenameHook hook = nullptr) : hook_(hook) {}

  FileError OpenCurrentDirectory(std::unique_ptr<DirectoryStream>& stream) override;
  FileError Details(std::string_view name, EntryDetails& details) override;
  std::optional<DirectoryStamp> CurrentDirectoryStamp() override;
  FileError RenameNoReplace(std::string_view from, std::string_view to) override;

 private:
  RenameHook hook_;
};

}  // namespace z27::posix
