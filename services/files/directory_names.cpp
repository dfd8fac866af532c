#include "services/files/directory_names.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/letter_case.h"

namespace z27 {
namespace {

// Only names that could be 8.3 names are remembered, since the program asks for no
// other; a lookup of a longer one reads the directory.
constexpr size_t kLongestRemembered = 12;

// Whether a byte of `word` is a letter from a to z, all eight at once: a byte below 80h
// that is above 60h and below 7Bh keeps its high bit through the sums.
bool WordHoldsLowerCase(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101, kLow = kOnes * 0x7F;
  uint64_t low = word & kLow;
  return ((kOnes * (0x7F + '{') - low) & ~word & (low + kOnes * (0x7F - '`')) & ~kLow) != 0;
}

// Asked of every name of every pass, so eight bytes at a time: a name of 8 to 16 bytes
// is its first eight and its last eight, which may overlap.
bool HoldsLowerCase(std::string_view name) {
  if (name.size() < 8 || name.size() > 16) {
    return std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  }
  uint64_t first, last;
  std::memcpy(&first, name.data(), 8);
  std::memcpy(&last, name.data() + name.size() - 8, 8);
  return WordHoldsLowerCase(first) || WordHoldsLowerCase(last);
}

bool Remembered(std::string_view name) {
  return name.size() <= kLongestRemembered && HoldsLowerCase(name);
}

bool Absent(FileError error) {
  return error == FileError::NotFound || error == FileError::NotDirectory;
}

}  // namespace

// Delivers the platform's pass and collects the names to remember; at the end of the
// pass they become the memory, with the stamp the directory had when the pass began.
class DirectoryNames::RememberingStream : public DirectoryStream {
 public:
  RememberingStream(DirectoryNames& owner, std::unique_ptr<DirectoryStream> pass,
                    const DirectoryStamp& began)
      : owner_(owner), pass_(std::move(pass)), began_(began) {}

  FileError Next(std::string& name, KindHint& hint) override {
    FileError error = pass_->Next(name, hint);
    if (error == FileError::None && Remembered(name)) {
      read_[UpperCase(name)].spellings.push_back(name);
    } else if (error == FileError::NotFound && !ended_) {
      ended_ = true;
      owner_.groups_ = std::move(read_);
      owner_.stamp_ = began_;
    }
    return error;
  }

 private:
  DirectoryNames& owner_;
  std::unique_ptr<DirectoryStream> pass_;
  DirectoryStamp began_;
  CaseGroups read_;
  bool ended_ = false;
};

FileError DirectoryNames::OpenCurrentDirectory(std::unique_ptr<DirectoryStream>& stream) {
  std::optional<DirectoryStamp> began = files_.CurrentDirectoryStamp();
  std::unique_ptr<DirectoryStream> pass;
  FileError error = files_.OpenCurrentDirectory(pass);
  if (error != FileError::None) return error;
  if (!began) {
    Forget();  // a pass that no stamp dates cannot be remembered
    stream = std::move(pass);
  } else {
    stream = std::make_unique<RememberingStream>(*this, std::move(pass), *began);
  }
  return FileError::None;
}

bool DirectoryNames::Remembers() { return stamp_ && files_.CurrentDirectoryStamp() == stamp_; }

void DirectoryNames::Forget() {
  stamp_.reset();
  groups_.clear();
}

FileError DirectoryNames::NamesIgnoringCase(std::string_view name,
                                            std::vector<std::string>& names) {
  names.clear();
  std::string upper = UpperCase(name);
  if (upper.size() > kLongestRemembered || !Remembers()) return ReadWhole(upper, names);
  auto found = groups_.find(upper);
  if (found == groups_.end()) {
    // No spelling with a lower-case letter is listed: a file found is listed in upper
    // case, unless the system looks names up without regard to case. There a lookup may
    // still find a file under a spelling it had before a rename, and the listing decides.
    EntryDetails details;
    FileError error = files_.Details(upper, details);
    if (Absent(error)) return FileError::None;
    if (error != FileError::None) return error;
    if (!FoldsCase(upper, {})) {
      names.push_back(upper);
      return FileError::None;
    }
    return ReadWhole(upper, names);
  }
  CaseGroup& group = found->second;
  if (!group.upperListed) {
    if (FileError error = SettleUpperCase(upper, group); error != FileError::None) return error;
    if (!group.upperListed) return ReadWhole(upper, names);
  }
  if (*group.upperListed) names.push_back(upper);
  names.insert(names.end(), group.spellings.begin(), group.spellings.end());
  return FileError::None;
}

// Whether lookups here find a name in any spelling: asked once, by looking up a spelling
// of `upper` that the directory does not list (`listed` are its listed spellings with a
// lower-case letter). Where every spelling tried is listed, it stays unknown, as true.
bool DirectoryNames::FoldsCase(const std::string& upper, const std::vector<std::string>& listed) {
  if (foldsCase_) return *foldsCase_;
  std::string probe = upper;
  for (char& c : probe) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (probe == upper) return false;  // a name without letters has one spelling only
  // The lower-case spelling, else the same with its first letter in upper case.
  if (std::find(listed.begin(), listed.end(), probe) != listed.end()) {
    char& first =
        *std::find_if(probe.begin(), probe.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    first = UpperCase(first);
    if (probe == upper || std::find(listed.begin(), listed.end(), probe) != listed.end())
      return true;
  }
  EntryDetails details;
  foldsCase_ = !Absent(files_.Details(probe, details));
  return *foldsCase_;
}

// Whether the directory lists the upper-case spelling beside the group's others, where
// lookups tell: not when nothing is found under it, or the very file of a listed
// spelling (the system looks names up without regard to case); yes when a file is found
// where lookups heed case. Left unsettled otherwise.
FileError DirectoryNames::SettleUpperCase(const std::string& upper, CaseGroup& group) {
  EntryDetails details;
  FileError error = files_.Details(upper, details);
  if (Absent(error)) {
    group.upperListed = false;
    return FileError::None;
  }
  if (error != FileError::None) return error;
  for (const std::string& spelling : group.spellings) {
    EntryDetails listed;
    if (details.identity && files_.Details(spelling, listed) == FileError::None &&
        listed.identity == details.identity) {
      group.upperListed = false;
      return FileError::None;
    }
  }
  if (!FoldsCase(upper, group.spellings)) group.upperListed = true;  // a twin of its own
  return FileError::None;
}

// The names from a pass over the whole directory, which is remembered.
FileError DirectoryNames::ReadWhole(const std::string& upper, std::vector<std::string>& names) {
  std::unique_ptr<DirectoryStream> stream;
  FileError error = OpenCurrentDirectory(stream);
  if (error != FileError::None) return error;
  bool upperListed = false;
  std::string entry;
  KindHint hint;
  while ((error = stream->Next(entry, hint)) == FileError::None) {
    if (entry == upper) {
      upperListed = true;
    } else if (UpperCase(entry) == upper) {
      names.push_back(entry);
    }
  }
  if (error != FileError::NotFound) {
    names.clear();
    return error;
  }
  if (upperListed) names.insert(names.begin(), upper);
  if (stamp_ && upper.size() <= kLongestRemembered) groups_[upper].upperListed = upperListed;
  return FileError::None;
}

FileError DirectoryNames::RenameNoReplace(std::string_view from, std::string_view to) {
  bool remembered = Remembers();
  FileError error = files_.RenameNoReplace(from, to);
  if (error != FileError::None) return error;
  if (!remembered) {
    Forget();
    return FileError::None;
  }
  // Nothing else changed the directory since the remembered pass: the memory follows
  // the file from its old spelling to its new one.
  CaseGroup& left = groups_[UpperCase(from)];
  if (HoldsLowerCase(from)) {
    std::erase(left.spellings, from);
  } else {
    left.upperListed = false;
  }
  CaseGroup& entered = groups_[UpperCase(to)];
  if (HoldsLowerCase(to)) {
    entered.spellings.emplace_back(to);
  } else {
    entered.upperListed = true;
  }
  stamp_ = files_.CurrentDirectoryStamp();
  if (!stamp_) Forget();
  return FileError::None;
}

}  // namespace z27
