// DirectoryNames: the current directory as the file services see it. It is a FileSystem
// over the platform's that keeps what its passes learn of the directory's names, and it
// finds the files whose names equal a name without regard to letter case.
//
// Some file systems look names up without regard to case (FAT and exFAT, NTFS mounted
// with ignore_case, folders with casefold, shares of Windows servers): there a lookup of
// any spelling finds the one file, and for a while after a rename the system may still
// find the file under a spelling it had. So a file is always named here by the spelling
// that the directory lists, and what is remembered of the listing follows the program's
// own renames. Two spellings whose lookups give the same identity are one file.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file_system.h"

namespace z27 {

class DirectoryNames : public FileSystem {
 public:
  // `files` must outlive this object.
  explicit DirectoryNames(FileSystem& files) : files_(files) {}

  // A pass that, read to its end, is remembered: the names it read that hold a
  // lower-case letter, as long as the directory keeps the stamp it had when the pass
  // began. The stream must not outlive this object.
  FileError OpenCurrentDirectory(std::unique_ptr<DirectoryStream>& stream) override;
  FileError Details(std::string_view name, EntryDetails& details) override {
    return files_.Details(name, details);
  }
  std::optional<DirectoryStamp> CurrentDirectoryStamp() override {
    return files_.CurrentDirectoryStamp();
  }
  // As the platform's; what is remembered then follows the renamed file.
  FileError RenameNoReplace(std::string_view from, std::string_view to) override;

  // Each file of the current directory whose name equals `name` without regard to case
  // (letters a to z as A to Z), once, by the spelling the directory lists: the spelling
  // in upper case first where the directory lists it, then the others in directory
  // order. The error of reading the directory or of a lookup when it fails.
  FileError NamesIgnoringCase(std::string_view name, std::vector<std::string>& names);

 private:
  // The spellings of one upper-case name that the directory lists.
  struct CaseGroup {
    std::vector<std::string> spellings;  // those holding a lower-case letter, in order
    std::optional<bool> upperListed;     // whether the upper-case spelling is listed too
  };
  using CaseGroups = std::unordered_map<std::string, CaseGroup>;
  class RememberingStream;

  bool Remembers();
  void Forget();
  bool FoldsCase(const std::string& upper, const std::vector<std::string>& listed);
  FileError SettleUpperCase(const std::string& upper, CaseGroup& group);
  FileError ReadWhole(const std::string& upper, std::vector<std::string>& names);

  FileSystem& files_;
  // The memory spares a pass over the directory for every rename: it serves the figure
  // of whole runs over a large directory (bench/README.md).
  std::optional<DirectoryStamp> stamp_;  // the directory's when the remembered pass began
  CaseGroups groups_;                    // by the upper-case name
  std::optional<bool> foldsCase_;        // whether lookups ignore case, once asked
};

}  // namespace z27
