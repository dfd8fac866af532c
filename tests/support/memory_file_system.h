// MemoryFileSystem: a current directory held in memory, for the tests of the directory
// search, the file renaming and the course selection. Entries keep their order; a
// renamed entry keeps its place. Faults can be planted: a failure to open the
// directory, a device failure after some names were read or when an entry is
// examined, a refusal of the next rename. The directory tells the kind of each entry
// (a link only as a link), unless hintsUnknown is set.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/letter_case.h"

namespace z27 {

class MemoryFileSystem : public FileSystem {
 public:
  struct Entry {
    std::string name;
    EntryDetails details;
  };

  // Adds an entry of the kind, an ordinary file unless told otherwise.
  MemoryFileSystem& Add(std::string name, EntryKind kind = EntryKind::RegularFile) {
    EntryDetails details;
    details.kind = kind;
    entries.push_back({std::move(name), details});
    return *this;
  }
  MemoryFileSystem& Add(std::string name, const EntryDetails& details) {
    entries.push_back({std::move(name), details});
    return *this;
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Entry& entry : entries) names.push_back(entry.name);
    return names;
  }

  std::unique_ptr<DirectoryStream> OpenCurrentDirectory(FileError& error) override {
    ++opened;
    error = openError;
    if (openError != FileError::None) return nullptr;
    return std::make_unique<Stream>(*this);
  }

  FileError Details(std::string_view name, EntryDetails& details) override {
    ++detailsAsked;
    if (detailsError && name == detailsError->first) return detailsError->second;
    const Entry* entry = Find(name);
    if (entry == nullptr) return FileError::NotFound;
    details = entry->details;
    return FileError::None;
  }

  FileError NamesIgnoringCase(std::string_view name, std::vector<std::string>& names) override {
    names.clear();
    std::string upper = UpperCase(name);
    if (Find(upper) != nullptr) names.push_back(upper);
    for (const Entry& entry : entries) {
      if (entry.name != upper && UpperCase(entry.name) == upper) names.push_back(entry.name);
    }
    return FileError::None;
  }

  FileError RenameNoReplace(std::string_view from, std::string_view to) override {
    renames.push_back(std::string(from) + ">" + std::string(to));
    if (renameError != FileError::None) return renameError;
    if (Find(to) != nullptr) return FileError::Exists;
    Entry* entry = Find(from);
    if (entry == nullptr) return FileError::NotFound;
    entry->name = std::string(to);
    return FileError::None;
  }

  std::vector<Entry> entries;
  FileError openError = FileError::None;
  std::optional<size_t> ioErrorAfter;        // names read before reading fails with readError
  FileError readError = FileError::IoError;  // how reading fails after ioErrorAfter names
  std::optional<std::pair<std::string, FileError>> detailsError;
  FileError renameError = FileError::None;
  bool hintsUnknown = false;  // the directory tells no kinds: every entry must be looked at
  int opened = 0;
  int detailsAsked = 0;
  size_t namesRead = 0;
  std::vector<std::string> renames;  // "from>to", every rename asked for

 private:
  class Stream : public DirectoryStream {
   public:
    explicit Stream(MemoryFileSystem& owner) : owner_(owner), entries_(owner.entries) {}
    FileError Next(std::string& name, KindHint& hint) override {
      if (owner_.ioErrorAfter && next_ >= *owner_.ioErrorAfter) return owner_.readError;
      if (next_ == entries_.size()) return FileError::NotFound;
      ++owner_.namesRead;
      const Entry& entry = entries_[next_++];
      name = entry.name;
      hint = owner_.hintsUnknown ? KindHint::Unknown : HintOf(entry.details.kind);
      return FileError::None;
    }

   private:
    static KindHint HintOf(EntryKind kind) {
      switch (kind) {
        case EntryKind::RegularFile:
          return KindHint::RegularFile;
        case EntryKind::Directory:
          return KindHint::Directory;
        case EntryKind::Other:
          return KindHint::Other;
        default:
          return KindHint::SymbolicLink;
      }
    }

    MemoryFileSystem& owner_;
    std::vector<Entry> entries_;  // the directory as the pass found it
    size_t next_ = 0;
  };

  // Looks from the entry after the one found last: a pass asks in directory order.
  Entry* Find(std::string_view name) {
    for (size_t i = 0; i < entries.size(); ++i) {
      size_t at = (lastFound_ + 1 + i) % entries.size();
      if (entries[at].name == name) {
        lastFound_ = at;
        return &entries[at];
      }
    }
    return nullptr;
  }
  size_t lastFound_ = 0;
};

}  // namespace z27
