// The current directory, as the directory search and the file renaming see it.
//
// FileSystem reads the current directory as a stream of names, tells what kind of entry
// a name is and which file it denotes, tells when the directory last changed, and
// renames a file without ever replacing another. Names are plain byte strings of the
// current directory, never paths. The POSIX implementation lives in platform/posix/;
// tests use an in-memory double.
//
// It is not for matching patterns, for the MS-DOS form of names or for finding the
// names that equal a name without regard to case: that belongs to the services
// (services/files/). System error numbers never cross this interface; every failure
// arrives as a FileError.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace z27 {

// Why a file operation failed, in the terms the services decide on.
enum class FileError {
  None,              // it worked
  NotFound,          // no such entry, or the current directory has gone
  Exists,            // the new name exists already (or names a directory that is not empty)
  CrossDevice,       // old and new name lie on different devices
  NotDirectory,      // a part of the path is not a directory
  PermissionDenied,  // not allowed, a read-only file system, or the entry is busy
  IoError,           // the device failed while it was read or written
  NotReady,          // the drive is not ready: no medium in it, or it does not answer
  NameTooLong,       // a name the system cannot hold
  OutOfMemory,       // the system ran out of memory
  TooManyOpen,       // the process or the system has too many files open
  Other,             // any other refusal
};

enum class EntryKind {
  RegularFile,
  LinkToRegularFile,  // a symbolic link whose target is a regular file
  Directory,          // a directory, or a symbolic link whose target is one
  Other,              // a device, socket or FIFO, or a link to one
  Dangling,           // a symbolic link whose target cannot be reached
};

// Which file an entry is: on a file system that looks names up without regard to case,
// two spellings may reach one file. Equal identities, the same file; unequal ones tell
// nothing (a file system may give every spelling an identity of its own).
struct FileIdentity {
  uint64_t device = 0;
  uint64_t file = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Which directory is current and when its entries last changed: while the stamp is
// the same, the directory holds the same entries.
struct DirectoryStamp {
  FileIdentity directory;
  int64_t modified = 0;  // the times of its last change, in nanoseconds
  int64_t changed = 0;
  friend bool operator==(const DirectoryStamp&, const DirectoryStamp&) = default;
};

struct EntryDetails {
  EntryKind kind = EntryKind::RegularFile;
  // The entry itself (a symbolic link, not its target), where the system tells it.
  std::optional<FileIdentity> identity;
  // The bits of the attribute byte that the system itself keeps for the entry and that
  // decide whether a search admits it (hidden 2, system 4, directory 16), where the
  // system keeps one; otherwise the search tells them from the kind.
  std::optional<uint8_t> attribute;
};

// What the directory itself tells of an entry's kind, without a look at the entry.
enum class KindHint {
  Unknown,  // the directory does not say
  RegularFile,
  Directory,
  SymbolicLink,  // whatever its target is
  Other,         // a device, socket or FIFO
};

// One pass over the names of a directory, in the order the system keeps them.
// "." and ".." are not delivered.
class DirectoryStream {
 public:
  virtual ~DirectoryStream() = default;
  // The next name: FileError::None with `name` and `hint` set; FileError::NotFound at
  // the end of the directory (both untouched); any other error when reading failed.
  virtual FileError Next(std::string& name, KindHint& hint) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Starts a pass over the current directory into `stream`. On failure, nothing, and
  // the error tells why (NotFound when the directory has gone, PermissionDenied when it
  // may not be read).
  virtual FileError OpenCurrentDirectory(std::unique_ptr<DirectoryStream>& stream) = 0;

  // The details of the entry `name` of the current directory; a symbolic link is
  // described by its target, and one whose target is missing or loops is Dangling.
  // NotFound when there is no such entry; IoError when the device failed; the error of
  // the system's answer when the entry or a link's target cannot be examined otherwise.
  virtual FileError Details(std::string_view name, EntryDetails& details) = 0;

  // The stamp of the current directory; nothing where the system keeps none or cannot
  // tell it now.
  virtual std::optional<DirectoryStamp> CurrentDirectoryStamp() = 0;

  // Gives the entry `from` the name `to`, within the current directory. Refuses with
  // Exists when the system finds an entry of the name `to` (in any spelling, where it
  // looks names up without regard to case): no entry is ever replaced, and the
  // test cannot be overtaken by another process where the system offers an exclusive
  // rename. On every failure the directory is as it was.
  virtual FileError RenameNoReplace(std::string_view from, std::string_view to) = 0;
};

}  // namespace z27
