/*
 * Lists, inspects and renames entries of the current directory through wide-character Win32 calls,
 * with names in UTF-8 on the caller's side. Opening the directory already fetches its first entry,
 * which the stream holds back until it is asked for one. Failures go from GetLastError through
 * FileErrorOf, and a few results are changed where a caller would misread them.
 */
#include "platform/windows/windows_file_system.h"

#include <windows.h>

#include "platform/windows/windows_errors.h"

namespace z27::windows {
namespace {

class FindStream : public DirectoryStream {
 public:
  FindStream(HANDLE find, const WIN32_FIND_DATAW& first) : find_(find), data_(first) {}
  ~FindStream() override {
    if (find_ != INVALID_HANDLE_VALUE) FindClose(find_);
  }

  // The end of the listing and a call after it both give NotFound. A failure closes the handle as
  // well, so the call after a failure gives NotFound and not the failure again.
  FileError Next(std::string& name, KindHint& hint) override {
    for (;;) {
      if (find_ == INVALID_HANDLE_VALUE) return FileError::NotFound;
      if (pending_) {
        pending_ = false;
      } else if (!FindNextFileW(find_, &data_)) {
        // The code is read before FindClose, which may replace it. The handle is then marked
        // invalid so that the destructor does not close it a second time.
        DWORD error = GetLastError();
        FindClose(find_);
        find_ = INVALID_HANDLE_VALUE;
        if (error == ERROR_NO_MORE_FILES) return FileError::NotFound;
        FileError failure = FileErrorOf(error);
        // NotFound would pass for the regular end of the listing, so a failure that maps to it
        // becomes IoError.
        return failure == FileError::NotFound ? FileError::IoError : failure;
      }
      std::wstring_view own(data_.cFileName);
      if (own == L"." || own == L"..") continue;
      name = Utf8Of(own);
      // The kind alone would decide the admission: the hidden and system bits need the
      // details.
      hint = KindHint::Unknown;
      return FileError::None;
    }
  }

 private:
  HANDLE find_;
  WIN32_FIND_DATAW data_;
  bool pending_ = true;  // data_ holds the first entry, not yet delivered
};

// A stream of no entries, for a directory that has none at all (a drive's root).
class EmptyStream : public DirectoryStream {
 public:
  FileError Next(std::string&, KindHint&) override { return FileError::NotFound; }
};

}  // namespace

std::wstring WideOf(std::string_view utf8) {
  if (utf8.empty()) return {};
  // This call only measures. With an explicit length no terminator is counted: the 9 bytes of
  // "caf\xC3\xA9.z20" need 8 wide units.
  int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

std::string Utf8Of(std::wstring_view wide) {
  if (wide.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                      nullptr, nullptr);
  return utf8;
}

uint8_t AttributeByteOf(unsigned long attributes) {
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;
  // 2 + 4 + 16 = 22 = 0x16 fits in a byte, so the cast loses nothing: a directory with the reparse
  // point bit, 0x410, becomes 0x10.
  static_assert(kKept == 0x16);
  return static_cast<uint8_t>(attributes & kKept);
}

FileError WindowsFileSystem::OpenCurrentDirectory(std::unique_ptr<DirectoryStream>& stream) {
  WIN32_FIND_DATAW first;
  HANDLE find = FindFirstFileExW(L"*", FindExInfoBasic, &first, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    if (code != ERROR_FILE_NOT_FOUND) return FileErrorOf(code);
    stream = std::make_unique<EmptyStream>();
    return FileError::None;
  }
  stream = std::make_unique<FindStream>(find, first);
  return FileError::None;
}

FileError WindowsFileSystem::Details(std::string_view name, EntryDetails& details) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(WideOf(name).c_str(), GetFileExInfoStandard, &data)) {
    FileError error = FileErrorOf(GetLastError());
    // A caller asking for one name gets a single answer, NotFound, whether the name or the path to
    // it is missing.
    return error == FileError::NotDirectory ? FileError::NotFound : error;
  }
  bool directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  details.kind = directory ? EntryKind::Directory : EntryKind::RegularFile;
  details.attribute = AttributeByteOf(data.dwFileAttributes);
  return FileError::None;
}

FileError WindowsFileSystem::RenameNoReplace(std::string_view from, std::string_view to) {
  // Without MOVEFILE_REPLACE_EXISTING the system refuses when `to` exists, within one
  // call that no other process can overtake.
  if (MoveFileExW(WideOf(from).c_str(), WideOf(to).c_str(), 0)) return FileError::None;
  return FileErrorOf(GetLastError());
}

}  // namespace z27::windows
