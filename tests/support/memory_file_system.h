// MemoryFileSystem: a current directory held in memory, for the tests of the directory
// search, the file renaming and the course selection. Entries keep their order; a
// renamed entry keeps its place. Faults can be planted: a failure to open the
// directory, a device failure after some names were read or when an entry is
// examined, a refusal of the next rename. The directory tells the kind of each entry
// (a link only as a link), unless hintsUnknown is set.
//
// With foldsCase it is a file system that looks names up without regard to case (FAT,
// exFAT): every spelling of a name finds its one entry, and a rename onto any spelling
// of another entry's name is refused. Each entry has an identity of its own, which
// every spelling shares, unless identityPerSpelling is set (as some FUSE drivers give
// every spelling a number of its own). With staleSpellings, a spelling once found goes
// on finding its file after the file was renamed under another spelling, as a kernel's
// cache of lookups does for a while on such file systems.
#pragma once

#include <algorithm>
#include <functional>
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
    return Add(std::move(name), details);
  }
  MemoryFileSystem& Add(std::string name, EntryDetails details) {
    details.identity = FileIdentity{1, entries.size() + 1};
    entries.push_back({std::move(name), details});
    ++changes;
    return *this;
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Entry& entry : entries) names.push_back(entry.name);
    return names;
  }

  FileError OpenCurrentDirectory(std::unique_ptr<DirectoryStream>& stream) override {
    ++opened;
    if (openError == FileError::None) stream = std::make_unique<Stream>(*this);
    return openError;
  }

  FileError Details(std::string_view name, EntryDetails& details) override {
    ++detailsAsked;
    if (detailsError && name == detailsError->first) return detailsError->second;
    const Entry* entry = Find(name);
    if (entry == nullptr && staleSpellings) entry = FoundBefore(name);
    if (entry == nullptr) return FileError::NotFound;
    details = entry->details;
    if (identityPerSpelling) details.identity->file += std::hash<std::string_view>()(name) << 16;
    if (staleSpellings) found_[std::string(name)] = *entry->details.identity;
    return FileError::None;
  }

  std::optional<DirectoryStamp> CurrentDirectoryStamp() override {
    if (stampless) return std::nullopt;
    return DirectoryStamp{FileIdentity{1, 0}, changes, changes};
  }

  FileError RenameNoReplace(std::string_view from, std::string_view to) override {
    renames.push_back(std::string(from) + ">" + std::string(to));
    if (renameError != FileError::None) return renameError;
    Entry* entry = Find(from);
    if (entry == nullptr && staleSpellings) entry = FoundBefore(from);
    if (entry == nullptr) return FileError::NotFound;
    const Entry* taken = Find(to);
    if (taken != nullptr && taken != entry) return FileError::Exists;
    entry->name = std::string(to);
    // The spelling that the rename named moves with the file; others found before stay.
    if (staleSpellings) found_.erase(std::string(from));
    ++changes;
    return FileError::None;
  }

  std::vector<Entry> entries;
  FileError openError = FileError::None;
  std::optional<size_t> ioErrorAfter;        // names read before reading fails with readError
  FileError readError = FileError::IoError;  // how reading fails after ioErrorAfter names
  std::optional<std::pair<std::string, FileError>> detailsError;
  FileError renameError = FileError::None;
  bool hintsUnknown = false;         // the directory tells no kinds: every entry must be looked at
  bool foldsCase = false;            // names are looked up without regard to case
  bool identityPerSpelling = false;  // every spelling of a name has an identity of its own
  bool staleSpellings = false;       // a spelling found once goes on finding its file
  bool stampless = false;            // the directory has no stamp
  int64_t changes = 0;               // the directory's stamp: bumped by every change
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

  // Letter by letter: every lookup compares with every entry, and a fuzz target makes
  // many lookups.
  bool SameName(const std::string& entry, std::string_view name) const {
    if (!foldsCase) return entry == name;
    return std::equal(entry.begin(), entry.end(), name.begin(), name.end(),
                      [](char a, char b) { return UpperCase(a) == UpperCase(b); });
  }

  // Looks from the entry after the one found last: a pass asks in directory order.
  Entry* Find(std::string_view name) {
    for (size_t i = 0; i < entries.size(); ++i) {
      size_t at = (lastFound_ + 1 + i) % entries.size();
      if (SameName(entries[at].name, name)) {
        lastFound_ = at;
        return &entries[at];
      }
    }
    return nullptr;
  }

  // The entry that the spelling found before, wherever it is now.
  Entry* FoundBefore(std::string_view name) {
    auto found = found_.find(std::string(name));
    if (found == found_.end()) return nullptr;
    for (Entry& entry : entries) {
      if (entry.details.identity == found->second) return &entry;
    }
    return nullptr;
  }

  size_t lastFound_ = 0;
  std::map<std::string, FileIdentity> found_;  // with staleSpellings: what each spelling found
};

}  // namespace z27
