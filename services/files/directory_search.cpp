#include "services/files/directory_search.h"

#include <optional>
#include <string_view>

#include "platform/letter_case.h"
#include "services/errors/device_failure.h"
#include "services/errors/run_time_error.h"

namespace z27 {
namespace {

using Form = std::array<char, 11>;  // base filled to 8 places, extension filled to 3

constexpr int16_t kFound = 0;
constexpr int16_t kEmptyPattern = -1;
constexpr int16_t kFileNotFound = 2;
constexpr int16_t kPathNotFound = 3;
constexpr int16_t kTooManyOpenFiles = 4;
constexpr int16_t kAccessDenied = 5;
constexpr int16_t kOutOfMemory = 8;
constexpr int16_t kNoMoreFiles = 18;

constexpr uint8_t kHidden = 2, kSystem = 4, kDirectory = 16;

// For every byte, the character it stands for in an 8.3 name (letters in upper case),
// or 0 when no 8.3 name may hold it. The compiler builds it.
consteval std::array<char, 256> MakeNameCharacters() {
  std::array<char, 256> table{};
  for (size_t c = '0'; c <= '9'; ++c) table[c] = static_cast<char>(c);
  for (size_t c = 'A'; c <= 'Z'; ++c) table[c] = static_cast<char>(c);
  for (size_t c = 'a'; c <= 'z'; ++c) table[c] = static_cast<char>(c - 'a' + 'A');
  for (char c : std::string_view("!#$%&'()-@^_`{}~")) table[static_cast<uint8_t>(c)] = c;
  return table;
}
constexpr std::array<char, 256> kNameCharacters = MakeNameCharacters();

// Places one part of a pattern: a "*" turns its own place and the rest of the part
// into "?"; what follows it, and what does not fit, is ignored.
void PlacePatternPart(std::string_view part, char* places, size_t capacity) {
  for (size_t i = 0; i < part.size() && i < capacity; ++i) {
    if (part[i] == '*') {
      for (size_t j = i; j < capacity; ++j) places[j] = '?';
      return;
    }
    places[i] = UpperCase(part[i]);
  }
}

Form FormOfPattern(std::string_view pattern) {
  Form form;
  form.fill(' ');
  size_t dot = pattern.find('.');
  PlacePatternPart(pattern.substr(0, dot), form.data(), 8);
  if (dot != std::string_view::npos) PlacePatternPart(pattern.substr(dot + 1), form.data() + 8, 3);
  return form;
}

// The 11-place form of a directory entry's name, when the name in upper case is an
// 8.3 name; false otherwise.
bool FormOfName(const std::string& name, Form& form) {
  size_t length = name.size();
  if (length == 0 || length > 12) return false;
  form.fill(' ');
  size_t place = 0;
  size_t partEnd = 8;
  size_t partStart = 0;
  for (size_t i = 0; i < length; ++i) {
    uint8_t byte = static_cast<uint8_t>(name[i]);
    if (byte == '.' && partEnd == 8) {
      if (i == 0) return false;
      place = partStart = 8;
      partEnd = 11;
      continue;
    }
    char c = kNameCharacters[byte];
    if (c == 0 || place == partEnd) return false;
    form[place++] = c;
  }
  return place > partStart;  // neither an empty base nor a "." without an extension
}

bool Matches(const Form& pattern, const Form& name) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

// The attribute bits that decide the admission of an entry: the system's own where it
// keeps them, else those of its kind.
uint8_t AdmissionBits(const EntryDetails& details) {
  if (details.attribute) return *details.attribute & (kHidden | kSystem | kDirectory);
  switch (details.kind) {
    case EntryKind::Directory:
      return kDirectory;
    case EntryKind::Other:
    case EntryKind::Dangling:
      return kSystem;
    case EntryKind::RegularFile:
    case EntryKind::LinkToRegularFile:
      return 0;
  }
  return 0;  // not reached: every kind has its case above
}

bool Admitted(uint8_t bits, uint8_t mask) { return (bits & ~mask) == 0; }

// The kind of entry when the directory's word settles it; a link needs a look at its
// target.
std::optional<EntryKind> KindOf(KindHint hint) {
  switch (hint) {
    case KindHint::RegularFile:
      return EntryKind::RegularFile;
    case KindHint::Directory:
      return EntryKind::Directory;
    case KindHint::Other:
      return EntryKind::Other;
    default:
      return std::nullopt;
  }
}

bool NamesOtherDirectory(std::string_view pattern) {
  return pattern.find_first_of("/\\:") != std::string_view::npos;
}

}  // namespace

DirectorySearch::DirectorySearch(FileSystem& files) : files_(files) {}
DirectorySearch::~DirectorySearch() = default;

void DirectorySearch::EndSearch() {
  stream_.reset();
  delivered_.clear();
}

void DirectorySearch::DeviceFailure(const std::source_location& where, FileError error) {
  ServiceCall call(where);
  EndSearch();
  RunTimeError(DeviceFailureError(DeviceFailureOf(error)));
}

int16_t DirectorySearch::FindFirstEntry(std::string_view pattern, uint8_t attribute,
                                        std::source_location where) {
  pattern = pattern.substr(0, pattern.find('\0'));
  if (pattern.empty()) return kEmptyPattern;
  if (NamesOtherDirectory(pattern)) {
    EndSearch();
    return kPathNotFound;
  }
  pattern_ = FormOfPattern(pattern);
  mask_ = attribute;
  EndSearch();
  switch (FileError error = files_.OpenCurrentDirectory(stream_)) {
    case FileError::None:
      break;
    case FileError::NotFound:
    case FileError::NotDirectory:
      return kPathNotFound;
    case FileError::PermissionDenied:
      return kAccessDenied;
    case FileError::TooManyOpen:
      return kTooManyOpenFiles;
    case FileError::OutOfMemory:
      return kOutOfMemory;
    default:
      DeviceFailure(where, error);
  }
  int16_t status = FindNextMatch(where);
  return status == kNoMoreFiles ? kFileNotFound : status;
}

int16_t DirectorySearch::FindNextEntry(std::source_location where) {
  return stream_ ? FindNextMatch(where) : kNoMoreFiles;
}

int16_t DirectorySearch::FindNextMatch(const std::source_location& where) {
  Form form;
  KindHint hint = KindHint::Unknown;
  for (;;) {
    FileError error = stream_->Next(entry_, hint);
    if (error == FileError::NotFound) {
      EndSearch();
      return kNoMoreFiles;
    }
    if (error != FileError::None) DeviceFailure(where, error);
    if (!FormOfName(entry_, form)) continue;
    if (!Matches(pattern_, form)) continue;
    std::string upper = UpperCase(entry_);
    if (delivered_.contains(upper)) continue;
    EntryDetails details;
    if (std::optional<EntryKind> kind = KindOf(hint)) {
      // The directory told the kind, and the kind decides the admission.
      details.kind = *kind;
    } else {
      error = files_.Details(entry_, details);
      if (error == FileError::NotFound) continue;  // gone since it was read
      // Any other failure to look at the entry could hide an active course.
      if (error != FileError::None) DeviceFailure(where, error);
    }
    if (!Admitted(AdmissionBits(details), mask_)) continue;
    foundName_ = upper;
    delivered_.insert(std::move(upper));
    return kFound;
  }
}

}  // namespace z27
