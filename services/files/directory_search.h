// DirectorySearch: finds the files of the current directory whose names match an MS-DOS
// pattern ("GOLF.*", "*.Z2?") and hands out the name of each entry found. The state of
// the search in progress (the open pass over the directory) lives in this module and
// nowhere else.
//
// The directory is read as one stream per search, in the order the system keeps it.
// Only entries whose name in upper case is an 8.3 name are looked at (a base of 1 to 8
// characters, optionally "." and an extension of 1 to 3, every character a letter, a
// digit or one of ! # $ % & ' ( ) - @ ^ _ ` { } ~), and they are delivered in upper
// case; an entry whose upper-case name was delivered before in the same search is
// passed over, so every delivered name names one file. The system is asked about an
// entry only when its name matches and the directory itself does not tell whether the
// entry is a regular file, a directory or a device: a course scan over thousands of
// courses then costs no more than reading the directory.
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
  // status tells the outcome. An empty pattern gives -1 and leaves everything as it was.
  void FindFirstEntry(const std::string& pattern, const int16_t& attribute, int16_t& status,
                      std::source_location where = std::source_location::current());
  // The next entry of the search in progress; 18 after the last one, and when no search
  // is in progress.
  void FindNextEntry(int16_t& status, std::source_location where = std::source_location::current());

  // The name of the entry of the latest search call that gave status 0, in upper case:
  // copies it over the first characters of `name` and sets `length` to their number
  // (0 to 12, 0 before any entry was found); nothing after them changes. A name shorter
  // than 12 characters gets length -1 and stays unchanged.
  void GetEntryName(std::string& name, int16_t& length) const;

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
