// The current directory on Windows, as the directory search and the renaming see it.
//
// The directory is listed with FindFirstFileExW("*") in the order the system delivers;
// names are the entries' own (long) names in UTF-8, never their short aliases, and the
// search does its own matching of them. The details come from GetFileAttributesExW:
// the kind and the entry's own hidden, system and directory bits. Renaming is
// MoveFileExW without a flag, which never replaces an existing file. Names of the file
// system are case-insensitive; the names that equal a name without regard to case are
// found by the program's own comparison of letters a to z, as on every platform.
#pragma once

#include <string>

#include "platform/file_system.h"

namespace z27::windows {

// A UTF-8 name as the wide string of the Win32 API, and back.
std::wstring WideOf(std::string_view utf8);
std::string Utf8Of(std::wstring_view wide);

// The bits of the Win32 attributes `attributes` that a search's mask decides on: hidden
// 2, system 4, directory 16.
uint8_t AttributeByteOf(unsigned long attributes);

class WindowsFileSystem : public FileSystem {
 public:
  std::unique_ptr<DirectoryStream> OpenCurrentDirectory(FileError& error) override;
  FileError Details(std::string_view name, EntryDetails& details) override;
  FileError NamesIgnoringCase(std::string_view name, std::vector<std::string>& names) override;
  FileError RenameNoReplace(std::string_view from, std::string_view to) override;
};

}  // namespace z27::windows
