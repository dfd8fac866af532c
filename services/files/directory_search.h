// DirectorySearch: finds the files of the current directory whose names match an MS-DOS
// pattern ("GOLF.*", "*.Z2?") and hands out the name of each entry found, in upper
// case, each file once; the README's map tells how names and attributes are judged.
//
// Attribute bits that decide the admission: 2 hidden (where the system keeps such a
// bit), 4 system (a device, socket, FIFO or dangling link, or where the system keeps
// the bit), 16 directory. A mask admits an entry when each of these bits of the entry
// is in the mask; mask 0 admits ordinary files only: regular files and links to them.
//
// Statuses of FindFirstEntry and FindNextEntry: 0 an entry was found; -1 the pattern
// was empty (nothing searched, the found name untouched); 2 no entry matches; 3 the
// directory is gone or the pattern names another directory or a drive; 18 no further
// entry matches; 4, 5 and 8 the system could not open the directory (too many open
// files, access denied, out of memory). A device failure while the directory is read,
// and any failure to examine an entry other than its having gone, is no status: the
// search is abandoned and the run ends with run-time error 57, "Device I/O error" (71,
// "Disk not ready", when the drive is not ready: device_failure.h), placed at the
// caller.
//
// One search at a time; not reentrant.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/file_system.h"

namespace z27 {

class DirectorySearch {
 public:
  explicit DirectorySearch(FileSystem& files);
  ~DirectorySearch();
  DirectorySearch(const DirectorySearch&) = delete;
  DirectorySearch& operator=(const DirectorySearch&) = delete;

  // Starts a new search with the pattern's characters up to its first NUL (all of them
  // when it holds none) and the attribute mask, abandoning the search in progress; the
  // status. An empty pattern gives -1 and leaves everything as it was.
  int16_t FindFirstEntry(std::string_view pattern, uint8_t attribute,
                         std::source_location where = std::source_location::current());
  // The next entry of the search in progress; 18 after the last one, and when no search
  // is in progress.
  int16_t FindNextEntry(std::source_location where = std::source_location::current());

  // The name of the entry of the latest search call that gave status 0, in upper case
  // (1 to 12 characters; empty before any entry was found).
  std::string_view GetEntryName() const { return foundName_; }

 private:
  int16_t FindNextMatch(const std::source_location& where);
  [[noreturn]] void DeviceFailure(const std::source_location& where, FileError error);
  void EndSearch();

  FileSystem& files_;
  std::string foundName_;  // in upper case, of the entry found last

  // The search in progress: its pass over the directory, the pattern in its
  // 11-character form, the mask, and the upper-case names delivered so far.
  std::unique_ptr<DirectoryStream> stream_;
  std::array<char, 11> pattern_{};
  uint8_t mask_ = 0;
  std::unordered_set<std::string> delivered_;
  std::string entry_;  // the name just read, kept to spare an allocation per entry
};

}  // namespace z27
