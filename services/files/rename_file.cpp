/*
 * Renames a file by names that are matched without regard to case. RenameFile checks both names,
 * reduces each to the form it denotes, finds the entry meant by the old name, and puts the new
 * name in capitals. It then refuses a new name that is already taken in any spelling. Each
 * refusal, whether found here or answered by the file system, ends in a numbered run-time error.
 */
#include "services/files/rename_file.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "services/system/run_time_error.h"

namespace z27 {
namespace {

constexpr int kBadFileName = 64;
constexpr int kFileNotFound = 53;
constexpr int kFileAlreadyExists = 58;
constexpr int kDeviceIoError = 57;

// The run-time error of each refusal of the system.
int ErrorNumberOf(FileError error) {
  switch (error) {
    case FileError::NotFound:
      return 53;
    case FileError::Exists:
      return 58;
    case FileError::CrossDevice:
      return 74;
    case FileError::NotDirectory:
      return 76;
    case FileError::PermissionDenied:
      return 70;
    case FileError::IoError:
      return 57;
    case FileError::NameTooLong:
      return 64;
    default:
      return 5;  // "Illegal function call"
  }
}

// The system's answers are plain failures, never a reason to go on.
void Check(FileError error) {
  if (error != FileError::None) RunTimeError(ErrorNumberOf(error));
}

// The result is a view into `part`, so the text behind it must outlive it.
std::string_view TrimTrailingBlanks(std::string_view part) {
  size_t end = part.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : part.substr(0, end + 1);
}

std::string UpperCase(std::string name) {
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

bool Ordinary(EntryKind kind) {
  return kind == EntryKind::RegularFile || kind == EntryKind::LinkToRegularFile;
}

}  // namespace

bool BadFileName(const std::string& name) {
  // "/" is no character of a file name here: it would reach into another directory.
  constexpr std::string_view kRefused = "\"+,:;<=>[]|*?/";
  return std::any_of(name.begin(), name.end(), [&](char c) {
    // As an unsigned byte, 0xE9 counts as 233 whether or not plain char is signed, and is refused
    // for being above 126.
    uint8_t code = static_cast<uint8_t>(c);
    return code < 32 || code > 126 || kRefused.find(c) != std::string_view::npos;
  });
}

// Splits at the first dot and trims the blanks at the end of each half: "GOLF  .BAS " gives
// "GOLF.BAS". A later dot stays part of the extension.
std::string DenotedName(const std::string& name) {
  std::string_view whole(name);
  size_t dot = whole.find('.');
  if (dot == std::string_view::npos) return std::string(TrimTrailingBlanks(whole));
  std::string denoted(TrimTrailingBlanks(whole.substr(0, dot)));
  std::string_view extension = TrimTrailingBlanks(whole.substr(dot + 1));
  // An empty or blank extension takes its dot with it, so "GOLF." and "GOLF" denote the same file.
  if (!extension.empty()) {
    denoted += '.';
    denoted += extension;
  }
  return denoted;
}

std::string FileRenamer::LocateOldFile(const std::string& denoted) {
  std::vector<std::string> candidates;
  Check(files_.NamesIgnoringCase(denoted, candidates));
  auto exact = std::find(candidates.begin(), candidates.end(), denoted);
  // Moves the exact spelling to the front and keeps the others in order, so it wins over spellings
  // that differ in case.
  if (exact != candidates.end()) std::rotate(candidates.begin(), exact, exact + 1);
  std::string firstFound;
  for (const std::string& candidate : candidates) {
    EntryDetails details;
    FileError error = files_.Details(candidate, details);
    if (error == FileError::IoError) RunTimeError(kDeviceIoError);
    // A candidate whose details cannot be had is passed over; only an I/O error ends the search.
    if (error != FileError::None) continue;
    if (Ordinary(details.kind)) return candidate;
    // Remembered in case no candidate is an ordinary file. An exact match of another kind
    // therefore still loses to an ordinary file further on.
    if (firstFound.empty()) firstFound = candidate;
  }
  if (firstFound.empty()) RunTimeError(kFileNotFound);
  return firstFound;
}

void FileRenamer::RenameFile(const std::string& oldName, const std::string& newName,
                             std::source_location where) {
  ServiceCall call(where);
  if (BadFileName(oldName) || BadFileName(newName)) RunTimeError(kBadFileName);
  std::string from = LocateOldFile(DenotedName(oldName));
  std::string to = UpperCase(DenotedName(newName));
  std::vector<std::string> existing;
  Check(files_.NamesIgnoringCase(to, existing));
  // The old file counts here too: renaming "golf.bas" to "GOLF.BAS" ends in error 58.
  if (!existing.empty()) RunTimeError(kFileAlreadyExists);
  Check(files_.RenameNoReplace(from, to));
}

}  // namespace z27
