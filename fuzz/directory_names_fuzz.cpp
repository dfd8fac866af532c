// Any current directory (entries of any names and kinds, case twins, dangling links, on
// a file system that heeds letter case or on one that looks names up without regard to
// it) is searched and scanned as the name rules say:
//   - a search delivers, in directory order, the name in upper case of every entry whose
//     name in upper case is an 8.3 name that matches the pattern and whose kind the
//     attribute mask admits, and passes over an entry whose upper-case name it delivered
//     before; its statuses and run-time errors are those of the search's contract, also
//     when the directory cannot be opened, read or examined;
//   - the game check passes exactly when the search finds a GOLF.* ordinary file;
//   - the scan lists the first hundred courses, sorted, each name once and every active
//     one made inactive, and makes every other active course inactive too; a rename
//     that another file's name forbids ends the run with "File already exists", and
//     nothing else does. The files end with the names that the rename rules give.
// The reference for all of this is written below from the rules, as plainly as they
// read; the program is never asked.
//
// The first input byte picks the file system: bit 0 the directory tells no kinds, bit 1
// it looks names up without regard to case, bits 2 and 3 then also every spelling has an
// identity of its own and a spelling found once goes on finding its file, bit 4 the
// directory has no stamp, bit 5 the system keeps attribute bytes (as Windows does: it
// looks names up without regard to case and its directory tells no kinds). Bit 7 of the
// fourth byte says whether the input checks the search alone, with the pattern, the
// mask and the fault that the input gives, or the game check and the scan. For the
// search, bits 6 and 7 of the first byte interrupt it after its first entry (by a
// search with an empty pattern, by starting it again), the second byte plants a fault
// in the file system (bits 0 to 2 which, bits 3 to 7 its parameter), the third is the
// attribute mask, the low four bits of the fourth the length of the pattern, which
// follows. The rest are the entries, separated by "/" (which no file system allows in
// a name): a kind byte, then the name.
//
// Every input builds its own file systems and file services and starts from a copy of a
// newly cleared console, so nothing one input did reaches the next.
//
// Code under test: services/files/directory_search.cpp
// Code under test: app/course_scan.cpp
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/course_scan.h"
#include "platform/file_system.h"
#include "services/console/text_console.h"
#include "services/errors/run_time_error.h"
#include "services/files/directory_names.h"
#include "services/files/directory_search.h"
#include "services/files/file_renamer.h"
#include "tests/support/memory_file_system.h"

// A quarantine of freed memory of 16 MB still holds that of many inputs for the
// use-after-free checks, and keeps the allocator from touching new pages all the time,
// as the 256 MB one does.
//
// No check for the use of a returned function's stack frame: it gives every call of a
// function with a local whose address is taken a frame of its own on the heap. The file
// services hand out views only into their own members (the name found), which a use
// after their end still catches, and the compiler rejects a return of a local's address.
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=16:detect_stack_use_after_return=0";
}

namespace {

using z27::EntryKind;
using z27::FileError;
using Names = std::vector<std::string>;

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "directory_names_fuzz: %s\n", what);
  std::abort();
}

// Directories larger than the course table, yet small enough that every rename's pass
// over the directory stays cheap.
constexpr size_t kMostEntries = 120;
// Names are cut after 15 bytes: the rules tell no longer name from one of 13 bytes (no
// 8.3 name, and longer than any the file services remember), and the strings of such
// names need no memory of their own, which spares the allocations that slow every
// input under the address checker.
constexpr size_t kLongestName = 15;

constexpr uint8_t kHidden = 2, kSystem = 4, kDirectory = 16;
constexpr uint8_t kReadOnly = 1, kArchive = 32;

using Places = std::array<char, 11>;  // the base filled to 8 places, the extension to 3

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Upper(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = Upper(c);
  return upper;
}

size_t Hash(std::string_view text) { return std::hash<std::string_view>()(text); }

// An entry of the directory, with what the rules ask of its name worked out once: every
// pass looks at every name. Names are told apart by their hashes first, so that most
// comparisons are not string comparisons (which the fuzzer's interception of memcmp
// makes slow).
struct Entry {
  Entry(std::string spelling, EntryKind kind, std::optional<uint8_t> attribute)
      : kind(kind), attribute(attribute) {
    Rename(std::move(spelling));
  }
  void Rename(std::string spelling);
  bool Is(std::string_view spelling, size_t hash) const {
    return nameHash == hash && name == spelling;
  }
  bool IsUpper(std::string_view spelling, size_t hash) const {
    return upperHash == hash && upper == spelling;
  }

  std::string name;
  EntryKind kind;
  std::optional<uint8_t> attribute;
  std::string upper;
  size_t nameHash = 0, upperHash = 0;
  bool shortName = false;  // the name in upper case is an 8.3 name
  Places places{};         // its places, when it is
};

struct FileSystemSetup {
  bool hintsUnknown = false;
  bool foldsCase = false;
  bool identityPerSpelling = false;
  bool staleSpellings = false;
  bool stampless = false;
  bool keepsAttributes = false;
};

// The faults of the search's file system.
struct Faults {
  FileError open = FileError::None;
  std::optional<size_t> readErrorAfter;  // names read before reading fails
  FileError readError = FileError::IoError;
  std::optional<std::pair<std::string, FileError>> details;  // the entry that cannot be examined
};

struct Input {
  FileSystemSetup setup;
  bool searchAlone = false;  // the search is checked, else the game check and the scan
  bool interjectEmptyPattern = false;
  bool startAgain = false;
  Faults faults;
  uint8_t mask = 0;
  std::string pattern;
  std::vector<Entry> entries;
};

// ---------------------------------------------------------------------------------
// The reference: the name rules as they are written.

bool NameCharacter(char c) {
  constexpr std::string_view kOthers = "!#$%&'()-@^_`{}~";
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         (c != '\0' && kOthers.find(c) != std::string_view::npos);
}

// A base of 1 to 8 characters, optionally "." and an extension of 1 to 3.
bool ShortName(std::string_view upper) {
  size_t dot = upper.find('.');
  std::string_view base = upper.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? "" : upper.substr(dot + 1);
  if (base.empty() || base.size() > 8) return false;
  if (dot != std::string_view::npos && (extension.empty() || extension.size() > 3)) return false;
  return std::all_of(base.begin(), base.end(), NameCharacter) &&
         std::all_of(extension.begin(), extension.end(), NameCharacter);
}

std::string Filled(std::string_view part, size_t width) {
  std::string filled(part);
  filled.resize(width, ' ');
  return filled;
}

// The places of an 8.3 name: the base filled to 8, the extension filled to 3.
Places PlacesOfName(std::string_view upper) {
  Places places;
  places.fill(' ');
  size_t dot = upper.find('.');
  std::string_view base = upper.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? "" : upper.substr(dot + 1);
  std::copy(base.begin(), base.end(), places.begin());
  std::copy(extension.begin(), extension.end(), places.begin() + 8);
  return places;
}

void Entry::Rename(std::string spelling) {
  name = std::move(spelling);
  upper = Upper(name);
  nameHash = Hash(name);
  upperHash = Hash(upper);
  shortName = ShortName(upper);
  if (shortName) places = PlacesOfName(upper);
}

// A part of a pattern in its places: letters in upper case, a "*" making its own place
// and every later one "?", what follows it and what does not fit left out.
void PlacePatternPart(std::string_view part, char* places, size_t width) {
  for (size_t i = 0; i < part.size() && i < width; ++i) {
    if (part[i] == '*') {
      std::fill(places + i, places + width, '?');
      return;
    }
    places[i] = Upper(part[i]);
  }
}

Places PlacesOfPattern(std::string_view pattern) {
  Places places;
  places.fill(' ');
  size_t dot = pattern.find('.');
  PlacePatternPart(pattern.substr(0, dot), places.data(), 8);
  if (dot != std::string_view::npos)
    PlacePatternPart(pattern.substr(dot + 1), places.data() + 8, 3);
  return places;
}

bool Matches(const Places& pattern, const Places& name) {
  for (size_t i = 0; i < name.size(); ++i) {
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

// The attribute bits that decide the admission: the system's own where it keeps them,
// else those of the kind: a directory, or a device, FIFO, socket or dangling link.
uint8_t AdmissionBits(const Entry& entry) {
  if (entry.attribute) return *entry.attribute & (kHidden | kSystem | kDirectory);
  switch (entry.kind) {
    case EntryKind::Directory:
      return kDirectory;
    case EntryKind::Other:
    case EntryKind::Dangling:
      return kSystem;
    default:
      return 0;
  }
}

bool Ordinary(const Entry& entry) {
  return entry.kind == EntryKind::RegularFile || entry.kind == EntryKind::LinkToRegularFile;
}

// The run-time error of a device failure: 71 when the drive is not ready, else 57.
int DeviceFailureNumber(FileError error) { return error == FileError::NotReady ? 71 : 57; }

// What one search delivers, in order, and the run-time error that ends it (0 when it
// ends with no further entry).
struct Pass {
  Names names;
  int failure = 0;
};

// The system is asked about an entry only once its name matches and the directory did
// not tell its kind.
Pass SearchPass(const std::vector<Entry>& entries, const FileSystemSetup& setup,
                std::string_view pattern, uint8_t mask, const Faults& faults = {}) {
  Pass pass;
  Places patternPlaces = PlacesOfPattern(pattern);
  std::vector<const Entry*> delivered;
  for (size_t i = 0;; ++i) {
    if (faults.readErrorAfter && i >= *faults.readErrorAfter) {
      pass.failure = DeviceFailureNumber(faults.readError);
      return pass;
    }
    if (i == entries.size()) return pass;
    const Entry& entry = entries[i];
    if (!entry.shortName || !Matches(patternPlaces, entry.places)) continue;
    if (std::any_of(delivered.begin(), delivered.end(), [&](const Entry* earlier) {
          return earlier->IsUpper(entry.upper, entry.upperHash);
        })) {
      continue;
    }
    bool toldByDirectory = !setup.hintsUnknown && entry.kind != EntryKind::LinkToRegularFile &&
                           entry.kind != EntryKind::Dangling;
    if (!toldByDirectory && faults.details && faults.details->first == entry.name) {
      if (faults.details->second == FileError::NotFound) continue;  // gone since it was read
      pass.failure = DeviceFailureNumber(faults.details->second);
      return pass;
    }
    if ((AdmissionBits(entry) & ~mask) != 0) continue;
    delivered.push_back(&entry);
    pass.names.push_back(entry.upper);
  }
}

// What the scan leaves: the table, or the run-time error that ended it (nothing when
// no course was found), and the directory's entries.
struct ScanResult {
  std::optional<Names> slots;
  int failure = 0;
  std::vector<Entry> entries;
};

std::string Extension(std::string_view name) {
  size_t dot = name.find('.');
  return dot == std::string_view::npos ? "" : std::string(name.substr(dot + 1));
}

std::string Base(std::string_view name) { return std::string(name.substr(0, name.find('.'))); }

// Makes one active course inactive: the ordinary file that its name denotes without
// regard to case (its own spelling first, then in directory order) gets the inactive
// name in upper case, unless any other entry has that name without regard to case; so
// does every further ordinary file of the name, which the inactive name, now taken,
// always refuses. The run-time error, or 0.
int Deactivate(std::vector<Entry>& entries, const std::string& course) {
  size_t courseHash = Hash(course);
  std::string inactive = Base(course) + ".Z20";
  size_t inactiveHash = Hash(inactive);
  for (bool first = true;; first = false) {
    auto file = std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) {
      return Ordinary(entry) && entry.Is(course, courseHash);
    });
    if (file == entries.end()) {
      file = std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) {
        return Ordinary(entry) && entry.IsUpper(course, courseHash);
      });
    }
    if (file == entries.end()) return first ? 53 : 0;
    for (auto other = entries.begin(); other != entries.end(); ++other) {
      if (other != file && other->IsUpper(inactive, inactiveHash)) return 58;
    }
    file->Rename(inactive);
  }
}

ScanResult Scan(std::vector<Entry> entries, const FileSystemSetup& setup) {
  ScanResult result;
  Names found = SearchPass(entries, setup, "*.Z2?", 0).names;
  if (!found.empty()) {
    Names listed(found.begin(),
                 found.begin() + static_cast<ptrdiff_t>(std::min<size_t>(found.size(), 100)));
    // The listed courses in the order of the table, then those beyond it in directory
    // order: the order in which they were found.
    Names active;
    for (const std::string& name : found) {
      if (Extension(name) == "Z27") active.push_back(name);
    }
    for (const std::string& name : active) {
      if ((result.failure = Deactivate(entries, name)) != 0) break;
    }
    result.slots.emplace();
    for (const std::string& name : listed) {
      std::string padded = Filled(Base(name), 8) + "." + Extension(name);
      if (Extension(name) == "Z27") padded = padded.substr(0, 8) + ".Z20";
      result.slots->push_back(padded);
    }
    std::sort(result.slots->begin(), result.slots->end());
  }
  result.entries = std::move(entries);
  return result;
}

// ---------------------------------------------------------------------------------
// The input.

constexpr FileError kFileErrors[] = {
    FileError::None,        FileError::NotFound,     FileError::Exists,
    FileError::CrossDevice, FileError::NotDirectory, FileError::PermissionDenied,
    FileError::IoError,     FileError::NotReady,     FileError::NameTooLong,
    FileError::OutOfMemory, FileError::TooManyOpen,  FileError::Other,
};

constexpr EntryKind kKinds[] = {EntryKind::RegularFile, EntryKind::LinkToRegularFile,
                                EntryKind::Directory,   EntryKind::Other,
                                EntryKind::Dangling,    EntryKind::RegularFile,
                                EntryKind::RegularFile, EntryKind::RegularFile};

// The spelling of `name` with the case of its letters turned where `which` says: the
// letter at place i when bit i % 8 of which's first byte is set, every letter when
// which is empty.
std::string Twin(std::string name, std::string_view which) {
  for (size_t i = 0; i < name.size(); ++i) {
    char& c = name[i];
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter && (which.empty() || ((static_cast<uint8_t>(which[0]) >> (i % 8)) & 1))) c ^= 0x20;
  }
  return name;
}

// Entry kind byte: bits 0 to 2 the kind; bits 3 and 4 the hidden and system marks, bit
// 7 the read-only and archive marks (where the system keeps attributes); bit 5 the name
// is a twin of the previous entry's (the name's bytes say which letters turn); bit 6 a
// run of entries: the name's first byte tells their number (up to 7, or from F0h on 96
// to 111), the rest is a name whose base gets their numbers 0, 1, ... appended.
void AddEntries(Input& input, uint8_t kindByte, std::string_view name) {
  auto add = [&](std::string spelling) {
    if (input.entries.size() == kMostEntries) return;
    spelling.resize(std::min(spelling.size(), kLongestName));
    Entry entry(std::move(spelling), kKinds[kindByte & 7], std::nullopt);
    // A directory holds a name once; one that looks names up without regard to case
    // holds each upper-case name once.
    for (const Entry& held : input.entries) {
      if (input.setup.foldsCase ? held.IsUpper(entry.upper, entry.upperHash)
                                : held.Is(entry.name, entry.nameHash)) {
        return;
      }
    }
    if (input.setup.keepsAttributes) {
      uint8_t marks = 0;
      if (kindByte & 8) marks |= kHidden;
      if (kindByte & 16) marks |= kSystem;
      if (kindByte & 128) marks |= kReadOnly | kArchive;
      entry.attribute = static_cast<uint8_t>(AdmissionBits(entry) | marks);
    }
    input.entries.push_back(std::move(entry));
  };
  if (kindByte & 64) {
    if (name.empty()) return;
    // Short runs, and the long ones that fill the course table and go beyond it. A long
    // run is of inactive courses in upper case, whatever the model's extension and
    // case: many renames in one directory cost much and reach nothing that a few do.
    uint8_t number = static_cast<uint8_t>(name[0]);
    bool fillsTable = number >= 0xF0;
    size_t count = fillsTable ? 96 + (number & 15) : number % 8;
    std::string_view model = name.substr(1);
    size_t dot = model.find('.');
    for (size_t n = 0; n < count; ++n) {
      std::string spelling(model.substr(0, dot));
      spelling += std::to_string(n);
      if (fillsTable) {
        spelling = Upper(spelling) + ".Z20";
      } else if (dot != std::string_view::npos) {
        spelling += model.substr(dot);
      }
      add(std::move(spelling));
    }
  } else if (kindByte & 32) {
    if (!input.entries.empty()) add(Twin(input.entries.back().name, name));
  } else {
    add(std::string(name));
  }
}

std::optional<Input> Read(std::string_view data) {
  if (data.size() < 4) return std::nullopt;
  Input input;
  auto byte = [&](size_t i) { return static_cast<uint8_t>(data[i]); };
  FileSystemSetup& setup = input.setup;
  setup.hintsUnknown = byte(0) & 1;
  setup.foldsCase = byte(0) & 2;
  setup.identityPerSpelling = setup.foldsCase && (byte(0) & 4);
  setup.staleSpellings = setup.foldsCase && (byte(0) & 8);
  setup.stampless = byte(0) & 16;
  if (byte(0) & 32) setup.keepsAttributes = setup.foldsCase = setup.hintsUnknown = true;
  input.interjectEmptyPattern = byte(0) & 64;
  input.startAgain = byte(0) & 128;
  input.mask = byte(2);
  input.searchAlone = byte(3) & 128;
  size_t patternLength = std::min<size_t>(byte(3) & 15, data.size() - 4);
  input.pattern = data.substr(4, patternLength);
  std::string_view rest = data.substr(4 + patternLength);
  while (!rest.empty()) {
    size_t end = std::min(rest.find('/'), rest.size());
    std::string_view record = rest.substr(0, end);
    if (!record.empty()) AddEntries(input, static_cast<uint8_t>(record[0]), record.substr(1));
    rest = rest.substr(std::min(end + 1, rest.size()));
  }
  // The fault, planted where the parameter says.
  uint8_t parameter = byte(1) >> 3;
  Faults& faults = input.faults;
  switch (byte(1) & 7) {
    case 1:
      faults.open = kFileErrors[parameter % std::size(kFileErrors)];
      break;
    case 2:
    case 3:
      faults.readErrorAfter = parameter;
      faults.readError = (byte(1) & 7) == 2 ? FileError::IoError : FileError::NotReady;
      break;
    case 4:
    case 5:
    case 6:
    case 7:
      if (input.entries.empty()) break;
      constexpr FileError kDetailsErrors[] = {FileError::NotFound, FileError::IoError,
                                              FileError::PermissionDenied, FileError::NotReady};
      faults.details = {input.entries[parameter % input.entries.size()].name,
                        kDetailsErrors[(byte(1) & 7) - 4]};
      break;
  }
  return input;
}

void Fill(z27::MemoryFileSystem& files, const Input& input) {
  for (const Entry& entry : input.entries) {
    z27::EntryDetails details;
    details.kind = entry.kind;
    details.attribute = entry.attribute;
    files.Add(entry.name, details);
  }
  files.hintsUnknown = input.setup.hintsUnknown;
  files.foldsCase = input.setup.foldsCase;
  files.identityPerSpelling = input.setup.identityPerSpelling;
  files.staleSpellings = input.setup.staleSpellings;
  files.stampless = input.setup.stampless;
}

// ---------------------------------------------------------------------------------
// The checks.

// A search call's status, or the run-time error it ended with.
struct Outcome {
  int16_t status = 0;
  int failure = 0;
};

template <typename Call>
Outcome Try(Call call) {
  try {
    return Outcome{call(), 0};
  } catch (const z27::RunTimeFailure& failure) {
    return Outcome{0, failure.number};
  }
}

// The status of a search that the system refused to start: nothing when it started, -2
// for a device failure.
std::optional<int16_t> OpenStatus(FileError error) {
  switch (error) {
    case FileError::None:
      return std::nullopt;
    case FileError::NotFound:
    case FileError::NotDirectory:
      return 3;
    case FileError::PermissionDenied:
      return 5;
    case FileError::TooManyOpen:
      return 4;
    case FileError::OutOfMemory:
      return 8;
    default:
      return -2;
  }
}

void CheckSearch(const Input& input) {
  z27::MemoryFileSystem files;
  Fill(files, input);
  files.openError = input.faults.open;
  files.ioErrorAfter = input.faults.readErrorAfter;
  files.readError = input.faults.readError;
  files.detailsError = input.faults.details;
  z27::DirectorySearch search(files);
  std::string_view pattern = input.pattern;
  std::string_view proper = pattern.substr(0, pattern.find('\0'));
  auto first = [&] { return Try([&] { return search.FindFirstEntry(pattern, input.mask); }); };
  auto next = [&] { return Try([&] { return search.FindNextEntry(); }); };

  std::optional<int16_t> refused;
  if (proper.empty()) {
    refused = -1;
  } else if (proper.find_first_of("/\\:") != std::string_view::npos) {
    refused = 3;  // another directory or a drive
  } else {
    refused = OpenStatus(input.faults.open);
  }
  if (refused) {
    Outcome outcome = first();
    if (*refused == -2) {
      Require(outcome.failure == DeviceFailureNumber(input.faults.open),
              "an open that failed otherwise is a device failure");
    } else {
      Require(outcome.failure == 0 && outcome.status == *refused, "the status of a refused search");
    }
    Require(next().status == 18, "no search goes on after a refused one");
    Require(search.GetEntryName().empty(), "no name before any entry was found");
    Require(*refused != -1 || files.opened == 0, "an empty pattern asks nothing of the system");
    Require(files.detailsAsked == 0 && files.namesRead == 0, "a refused search reads nothing");
    return;
  }

  Pass pass = SearchPass(input.entries, input.setup, proper, input.mask, input.faults);
  // The outcome of the call that should give entry i of the pass.
  auto expect = [&](size_t i, const Outcome& outcome, bool firstCall) {
    if (i < pass.names.size()) {
      Require(outcome.failure == 0 && outcome.status == 0, "an entry is found");
      Require(search.GetEntryName() == pass.names[i], "the entries found, in order");
    } else if (pass.failure != 0) {
      Require(outcome.failure == pass.failure, "the run-time error of a failing directory");
    } else {
      Require(outcome.failure == 0 && outcome.status == (firstCall ? 2 : 18),
              "no further entry after the last");
    }
  };
  expect(0, first(), true);
  bool startedAgain = false;
  for (size_t i = 0; i < pass.names.size();) {
    if (i == 0 && input.interjectEmptyPattern) {
      Outcome outcome = Try([&] { return search.FindFirstEntry(std::string_view("\0*", 2), 0); });
      Require(outcome.failure == 0 && outcome.status == -1, "an empty pattern is status -1");
      Require(search.GetEntryName() == pass.names[0], "an empty pattern leaves the name");
    }
    if (i == 0 && input.startAgain && !startedAgain) {
      startedAgain = true;
      expect(0, first(), true);
      continue;
    }
    ++i;
    expect(i, next(), false);
  }
  Require(next().status == 18, "a search that ended stays ended");
  Require(search.GetEntryName() == (pass.names.empty() ? "" : pass.names.back()),
          "the name is that of the entry found last");
}

// A newly built and cleared console; the messages of the scan are not checked here.
z27::TextConsole& FreshConsole() {
  static const z27::TextConsole cleared = [] {
    z27::TextConsole console(z27::ConsoleSetup{40, 4, nullptr, nullptr});
    console.ClearScreen();
    return console;
  }();
  static z27::TextConsole working = cleared;
  working = cleared;
  return working;
}

void CheckScan(const Input& input) {
  z27::MemoryFileSystem files;
  Fill(files, input);
  // The file services as the program builds them; the smallest console it runs on.
  z27::DirectoryNames names(files);
  z27::DirectorySearch search(names);
  z27::FileRenamer renamer(names);
  z27::TextConsole& console = FreshConsole();
  bool gamePresent = CheckGamePresent(search, console);
  Require(gamePresent == !SearchPass(input.entries, input.setup, "GOLF.*", 0).names.empty(),
          "the game check passes exactly when a GOLF.* ordinary file is there");
  Require(files.renames.empty(), "the game check renames nothing");

  ScanResult expected = Scan(input.entries, input.setup);
  std::optional<z27::CourseTable> table;
  int failure = 0;
  try {
    table = ScanCourses(search, renamer, console);
  } catch (const z27::RunTimeFailure& error) {
    failure = error.number;
  }
  Require(failure == expected.failure,
          "a rename stops the scan exactly when another file has the inactive name");
  Require(std::equal(files.entries.begin(), files.entries.end(), expected.entries.begin(),
                     expected.entries.end(),
                     [](const z27::MemoryFileSystem::Entry& file, const Entry& entry) {
                       return file.name == entry.name;
                     }),
          "the files end with the names the rules give");
  if (!expected.slots) {
    Require(!table && files.renames.empty(), "no course, no table and no rename");
  }
  if (failure != 0) return;
  Require(table.has_value() == expected.slots.has_value(),
          "a table exactly when a course is there");
  if (!table) return;
  Require(table->courseCount >= 1 && table->courseCount <= 100, "at most a hundred courses");
  Names slots(table->slots.begin() + 1, table->slots.begin() + 1 + table->courseCount);
  Require(std::adjacent_find(slots.begin(), slots.end(), std::greater_equal<>()) == slots.end(),
          "the table is sorted and holds each name once");
  Require(slots == *expected.slots, "the table holds the first hundred courses found");
  // The files have those names, and none of them is an active course.
  Require(SearchPass(expected.entries, input.setup, "*.Z27", 0).names.empty(),
          "no course stays active");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::optional<Input> input = Read(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!input) return 0;
  if (input->searchAlone) {
    CheckSearch(*input);
  } else {
    CheckScan(*input);
  }
  return 0;
}
