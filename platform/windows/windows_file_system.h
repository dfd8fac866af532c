// The current directory on Windows, as the directory search and the renaming see it.
//
// The directory is listed with FindFirstFileExW("*") in the order the system delivers;
// names are the entries' own (long) names in UTF-8, never their short aliases, and the
// search does its own matching of them. The details come from GetFileAttributesExW:
// the kind and the entry's own hidden, system and directory bits. Renaming is
// MoveFileExW without a flag, which never replaces an existing file. Names of the file
// system are case-insensitive. No stamp of the directory is given, so that the services
// remember nothing of it and read it whenever they need its names.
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
  FileError OpenCurrentDirectory(std::unique_ptr<DirectoryStream>& stream) override;
  FileError Details(std::string_view name, EntryDetails& details) override;
  std::optional<DirectoryStamp> CurrentDirectoryStamp() override { return std::nullopt; }
  FileError RenameNoReplace(std::string_view from, std::string_view to) override;
};

}  // namespace z27::windows
