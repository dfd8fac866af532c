#include "services/files/file_renamer.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/letter_case.h"
#include "services/errors/device_failure.h"
#include "services/errors/run_time_error.h"

namespace z27 {
namespace {

// The run-time error of each refusal of the system.
int ErrorNumberOf(FileError error) {
  switch (error) {
    case FileError::NotFound:
      return errors::kFileNotFound;
    case FileError::Exists:
      return errors::kFileAlreadyExists;
    case FileError::CrossDevice:
      return errors::kRenameAcrossDisks;
    case FileError::NotDirectory:
      return errors::kPathNotFound;
    case FileError::PermissionDenied:
      return errors::kPermissionDenied;
    case FileError::IoError:
    case FileError::NotReady:
      return DeviceFailureError(DeviceFailureOf(error));
    case FileError::NameTooLong:
      return errors::kBadFileName;
    default:
      return errors::kIllegalFunctionCall;
  }
}

// The system's answers are plain failures, never a reason to go on.
void Check(FileError error) {
  if (error != FileError::None) RunTimeError(ErrorNumberOf(error));
}

std::string_view TrimTrailingBlanks(std::string_view part) {
  size_t end = part.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : part.substr(0, end + 1);
}

}  // namespace

bool BadFileName(const std::string& name) {
  // "/" is no character of a file name here: it would reach into another directory.
  constexpr std::string_view kRefused = "\"+,:;<=>[]|*?/";
  return std::any_of(name.begin(), name.end(), [&](char c) {
    uint8_t code = static_cast<uint8_t>(c);
    return code < 32 || code > 126 || kRefused.find(c) != std::string_view::npos;
  });
}

std::string DenotedName(const std::string& name) {
  std::string_view whole(name);
  size_t dot = whole.find('.');
  if (dot == std::string_view::npos) return std::string(TrimTrailingBlanks(whole));
  std::string denoted(TrimTrailingBlanks(whole.substr(0, dot)));
  std::string_view extension = TrimTrailingBlanks(whole.substr(dot + 1));
  if (!extension.empty()) {
    denoted += '.';
    denoted += extension;
  }
  return denoted;
}

// Whether the candidate is an ordinary file; an entry gone since the directory was read
// is none, and any other failure to look at it ends the run.
bool FileRenamer::Ordinary(const std::string& candidate) {
  EntryDetails details;
  FileError error = files_.Details(candidate, details);
  if (error == FileError::NotFound) return false;
  Check(error);
  return details.kind == EntryKind::RegularFile || details.kind == EntryKind::LinkToRegularFile;
}

std::string FileRenamer::LocateOldFile(const std::string& denoted) {
  std::vector<std::string> candidates;
  Check(files_.NamesIgnoringCase(denoted, candidates));
  auto exact = std::find(candidates.begin(), candidates.end(), denoted);
  if (exact != candidates.end()) std::rotate(candidates.begin(), exact, exact + 1);
  for (const std::string& candidate : candidates) {
    if (Ordinary(candidate)) return candidate;
  }
  RunTimeError(errors::kFileNotFound);
}

bool FileRenamer::OrdinaryFileExists(const std::string& name, std::source_location where) {
  ServiceCall call(where);
  std::vector<std::string> candidates;
  Check(files_.NamesIgnoringCase(DenotedName(name), candidates));
  return std::any_of(candidates.begin(), candidates.end(),
                     [&](const std::string& candidate) { return Ordinary(candidate); });
}

void FileRenamer::RenameFile(const std::string& oldName, const std::string& newName,
                             std::source_location where) {
  ServiceCall call(where);
  if (BadFileName(oldName) || BadFileName(newName)) RunTimeError(errors::kBadFileName);
  std::string from = LocateOldFile(DenotedName(oldName));
  std::string to = UpperCase(DenotedName(newName));
  std::vector<std::string> existing;
  Check(files_.NamesIgnoringCase(to, existing));
  std::erase(existing, from);  // the file's own name, where the new one differs in case alone
  if (!existing.empty()) RunTimeError(errors::kFileAlreadyExists);
  Check(files_.RenameNoReplace(from, to));
}

}  // namespace z27
