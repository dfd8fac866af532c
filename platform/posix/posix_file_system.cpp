#include "platform/posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "platform/letter_case.h"

namespace z27::posix {

// Identity and times of last change of a directory: equal stamps, unchanged entries.
struct Stamp {
  unsigned long long device = 0, inode = 0;
  long long modifiedSeconds = 0, modifiedNanoseconds = 0;
  long long changedSeconds = 0, changedNanoseconds = 0;
  friend bool operator==(const Stamp&, const Stamp&) = default;
};

// Names of a directory that hold a lower-case letter, by their upper-case form, each
// list in directory order.
using LowerCaseNames = std::unordered_map<std::string, std::vector<std::string>>;

// A pass over the current directory: the directory opened for it, its stamp when the
// pass began, the names delivered so far while the pass keeps them, and the names read
// so far that hold a lower-case letter.
struct DirectoryPass {
  DirectoryPass(DIR* open, const Stamp& began) : directory(open), stamp(began) {}
  ~DirectoryPass() { closedir(directory); }
  DirectoryPass(const DirectoryPass&) = delete;
  DirectoryPass& operator=(const DirectoryPass&) = delete;

  DIR* directory;
  Stamp stamp;
  std::string delivered;  // each name, a NUL, and the name's kind hint
  LowerCaseNames lowerCase;
};

// What the file system keeps of its passes: the pass given up last, for the next pass
// to take up; and the names holding a lower-case letter that the last whole pass read,
// which are the directory's while it has the stamp that pass began with.
struct PassMemory {
  std::unique_ptr<DirectoryPass> givenUp;
  std::optional<Stamp> lowerCaseStamp;
  LowerCaseNames lowerCase;
};

namespace {

// Names longer than this are never remembered: no 8.3 name is, so the program never
// asks for one, and a lookup of such a name reads the directory instead.
constexpr size_t kLongestRemembered = 12;

bool Remembered(std::string_view name) {
  if (name.size() > kLongestRemembered) return false;
  for (char c : name) {
    if (c >= 'a' && c <= 'z') return true;
  }
  return false;
}

std::string Terminated(std::string_view name) { return std::string(name); }

Stamp StampOf(const struct stat& info) {
  Stamp stamp;
  stamp.device = static_cast<unsigned long long>(info.st_dev);
  stamp.inode = static_cast<unsigned long long>(info.st_ino);
  stamp.modifiedSeconds = info.st_mtim.tv_sec;
  stamp.modifiedNanoseconds = info.st_mtim.tv_nsec;
  stamp.changedSeconds = info.st_ctim.tv_sec;
  stamp.changedNanoseconds = info.st_ctim.tv_nsec;
  return stamp;
}

EntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::RegularFile;
  if (S_ISDIR(mode)) return EntryKind::Directory;
  return EntryKind::Other;
}

KindHint HintOf(unsigned char type) {
  switch (type) {
    case DT_REG:
      return KindHint::RegularFile;
    case DT_DIR:
      return KindHint::Directory;
    case DT_LNK:
      return KindHint::SymbolicLink;
    case DT_UNKNOWN:
      return KindHint::Unknown;
    default:
      return KindHint::Other;
  }
}

// The current directory opened for a pass that begins at its start; nothing and the
// error when it cannot be.
std::unique_ptr<DirectoryPass> OpenPass(FileError& error) {
  DIR* directory = opendir(".");
  if (directory == nullptr) {
    error = FileErrorFromErrno(errno);
    return nullptr;
  }
  struct stat info;
  // A directory removed while it is current can still be opened, and reads empty.
  error = fstat(dirfd(directory), &info) != 0 ? FileErrorFromErrno(errno)
          : info.st_nlink == 0                ? FileError::NotFound
                                              : FileError::None;
  if (error != FileError::None) {
    closedir(directory);
    return nullptr;
  }
  return std::make_unique<DirectoryPass>(directory, StampOf(info));
}

std::optional<Stamp> StampOfCurrentDirectory() {
  struct stat info;
  if (stat(".", &info) != 0) return std::nullopt;
  return StampOf(info);
}

// Delivers the names of a pass: first those that the pass delivered before it was given
// up and taken up again, then the directory's from where it stopped. A pass that keeps
// what it delivers goes to `memory` when it is given up before its end, for the next
// pass to take up; a whole pass leaves there the names it read that hold a lower-case
// letter.
class PosixDirectoryStream : public DirectoryStream {
 public:
  PosixDirectoryStream(std::unique_ptr<DirectoryPass> pass, PassMemory& memory, bool keep)
      : pass_(std::move(pass)), memory_(memory), keep_(keep), replayEnd_(pass_->delivered.size()) {}
  ~PosixDirectoryStream() override {
    if (keep_) memory_.givenUp = std::move(pass_);
  }

  FileError Next(std::string& name, KindHint& hint) override {
    if (replayAt_ < replayEnd_) return Replay(name, hint);
    for (;;) {
      errno = 0;
      const struct dirent* entry = readdir(pass_->directory);
      if (entry == nullptr) return Finish(errno);
      const char* text = entry->d_name;
      if (text[0] == '.' && (text[1] == 0 || (text[1] == '.' && text[2] == 0))) continue;
      name.assign(text);
      hint = HintOf(entry->d_type);
      if (Remembered(name)) pass_->lowerCase[UpperCase(name)].push_back(name);
      if (keep_) {
        pass_->delivered += name;
        pass_->delivered += '\0';
        pass_->delivered += static_cast<char>(hint);
      }
      return FileError::None;
    }
  }

 private:
  // At the end of the pass (error 0) or when reading failed: nothing to take up.
  FileError Finish(int error) {
    keep_ = false;
    std::string().swap(pass_->delivered);
    if (error != 0) return FileErrorFromErrno(error);
    if (!finished_) {
      memory_.lowerCase = std::move(pass_->lowerCase);
      memory_.lowerCaseStamp = pass_->stamp;
      finished_ = true;
    }
    return FileError::NotFound;
  }

  FileError Replay(std::string& name, KindHint& hint) {
    const std::string& delivered = pass_->delivered;
    size_t end = delivered.find('\0', replayAt_);
    name.assign(delivered, replayAt_, end - replayAt_);
    hint = static_cast<KindHint>(delivered[end + 1]);
    replayAt_ = end + 2;
    if (replayAt_ == replayEnd_) {
      std::string().swap(pass_->delivered);  // delivered again, and needed no more
      replayAt_ = replayEnd_ = 0;
    }
    return FileError::None;
  }

  std::unique_ptr<DirectoryPass> pass_;
  PassMemory& memory_;
  bool keep_;
  bool finished_ = false;
  size_t replayAt_ = 0;
  size_t replayEnd_;
};

// Keeps the remembered names true across the program's own rename when nothing else
// changed the directory since they were read (the stamp before the rename is theirs);
// otherwise they are forgotten, and the next lookup reads the directory.
void NoteOwnRename(PassMemory& memory, const std::optional<Stamp>& before, std::string_view from,
                   std::string_view to) {
  std::optional<Stamp> after = StampOfCurrentDirectory();
  if (!before || !after || memory.lowerCaseStamp != before) {
    memory.lowerCaseStamp.reset();
    return;
  }
  if (Remembered(from)) {
    auto found = memory.lowerCase.find(UpperCase(from));
    if (found != memory.lowerCase.end()) {
      std::erase(found->second, std::string(from));
      if (found->second.empty()) memory.lowerCase.erase(found);
    }
  }
  if (Remembered(to)) memory.lowerCase[UpperCase(to)].push_back(std::string(to));
  memory.lowerCaseStamp = after;
}

bool LinkRefused(int error) {
  // The file system cannot hold a second name for the file (or may not for this user,
  // or the entry is a directory): another way has to be taken.
  return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EMLINK ||
         error == ENOSYS || error == EXDEV;
}

// The ways of RenameNoReplace, each giving 0 or the errno of its failure.

int RenameExclusive(const char* from, const char* to) {
  // The one place where the systems differ: which call renames without replacing.
#if defined(RENAME_NOREPLACE)
  return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0 ? 0 : errno;
#elif defined(RENAME_EXCL)
  return renamex_np(from, to, RENAME_EXCL) == 0 ? 0 : errno;
#else
  (void)from;
  (void)to;
  return ENOSYS;
#endif
}

// ENOTSUP when the file system cannot link.
int RenameByLink(const char* from, const char* to, RenameHook hook) {
  // Between the link and the unlink the file has two names: a signal that ends the
  // program there would leave both for good. Signals from outside wait until the pair
  // is done (the faults that a call itself raises cannot be held back, and need not).
  sigset_t held, previous;
  sigfillset(&held);
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) sigdelset(&held, fault);
  sigprocmask(SIG_BLOCK, &held, &previous);
  int result = 0;
  // link() refuses an existing new name by itself, so no other process can slip a file
  // in between; a link to a symbolic link is a link to the link itself.
  if (linkat(AT_FDCWD, from, AT_FDCWD, to, 0) != 0) {
    result = LinkRefused(errno) ? ENOTSUP : errno;
  } else {
    if (hook != nullptr) hook(RenameStep::BetweenLinkAndUnlink);
    if (unlink(from) != 0) {
      result = errno;
      unlink(to);  // the file keeps its old name alone, as before the call
    }
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return result;
}

// The last resort, which another process could overtake.
int RenameAfterCheck(const char* from, const char* to) {
  struct stat info;
  if (lstat(to, &info) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return rename(from, to) == 0 ? 0 : errno;
}

// Whether RenameNoReplace tries the way: always, unless the hook passes over it.
bool Tried(RenameHook hook, RenameStep way) { return hook == nullptr || hook(way); }

}  // namespace

FileError FileErrorFromErrno(int error) {
  switch (error) {
    case 0:
      return FileError::None;
    case ENOENT:
      return FileError::NotFound;
    case EEXIST:
    case ENOTEMPTY:
      return FileError::Exists;
    case EXDEV:
      return FileError::CrossDevice;
    case ENOTDIR:
      return FileError::NotDirectory;
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
      return FileError::PermissionDenied;
    case EIO:
      return FileError::IoError;
    case ENAMETOOLONG:
      return FileError::NameTooLong;
    case ENOMEM:
      return FileError::OutOfMemory;
    case EMFILE:
    case ENFILE:
      return FileError::TooManyOpen;
    default:
      return FileError::Other;
  }
}

PosixFileSystem::PosixFileSystem(RenameHook hook)
    : hook_(hook), memory_(std::make_unique<PassMemory>()) {}
PosixFileSystem::~PosixFileSystem() = default;

std::unique_ptr<DirectoryStream> PosixFileSystem::OpenCurrentDirectory(FileError& error) {
  std::unique_ptr<DirectoryPass> pass = std::move(memory_->givenUp);
  struct stat info;
  if (pass && stat(".", &info) == 0 && info.st_nlink != 0 && StampOf(info) == pass->stamp) {
    // The same directory, unchanged since the given-up pass began: that pass goes on,
    // and reads the same names in the same order as a new one would.
    error = FileError::None;
    return std::make_unique<PosixDirectoryStream>(std::move(pass), *memory_, false);
  }
  pass = OpenPass(error);
  if (!pass) return nullptr;
  return std::make_unique<PosixDirectoryStream>(std::move(pass), *memory_, true);
}

FileError PosixFileSystem::Details(std::string_view name, EntryDetails& details) {
  std::string path = Terminated(name);
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return FileErrorFromErrno(errno);
  details.kind = KindOf(info.st_mode);
  if (S_ISLNK(info.st_mode)) {
    struct stat target;
    if (stat(path.c_str(), &target) == 0) {
      details.kind =
          S_ISREG(target.st_mode) ? EntryKind::LinkToRegularFile : KindOf(target.st_mode);
    } else if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) {
      // The target is missing, or the link loops: a dangling link, no file.
      details.kind = EntryKind::Dangling;
    } else {
      // The target could not be examined (no search right on its way, an I/O error, a
      // name too long): it may be any file, an active course among them.
      return FileErrorFromErrno(errno);
    }
  }
  return FileError::None;
}

FileError PosixFileSystem::NamesIgnoringCase(std::string_view name,
                                             std::vector<std::string>& names) {
  names.clear();
  std::string upper = UpperCase(name);
  struct stat info;
  if (lstat(upper.c_str(), &info) == 0) {
    names.push_back(upper);
  } else if (errno != ENOENT && errno != ENOTDIR) {
    return FileErrorFromErrno(errno);
  }
  if (upper.size() <= kLongestRemembered) {
    std::optional<Stamp> now = StampOfCurrentDirectory();
    if (!now) return FileErrorFromErrno(errno);
    if (memory_->lowerCaseStamp == now) {
      auto found = memory_->lowerCase.find(upper);
      if (found != memory_->lowerCase.end()) {
        names.insert(names.end(), found->second.begin(), found->second.end());
      }
      return FileError::None;
    }
  }
  // The pass reads the whole directory, and leaves its names remembered.
  FileError error;
  std::unique_ptr<DirectoryPass> pass = OpenPass(error);
  if (!pass) return error;
  PosixDirectoryStream stream(std::move(pass), *memory_, false);
  std::string entry;
  KindHint hint;
  while ((error = stream.Next(entry, hint)) == FileError::None) {
    if (entry != upper && UpperCase(entry) == upper) names.push_back(entry);
  }
  return error == FileError::NotFound ? FileError::None : error;
}

FileError PosixFileSystem::RenameNoReplace(std::string_view from, std::string_view to) {
  std::string oldPath = Terminated(from);
  std::string newPath = Terminated(to);
  std::optional<Stamp> before = StampOfCurrentDirectory();
  int error = Tried(hook_, RenameStep::Exclusive)
                  ? RenameExclusive(oldPath.c_str(), newPath.c_str())
                  : ENOSYS;
  if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
    error = Tried(hook_, RenameStep::ByLink) ? RenameByLink(oldPath.c_str(), newPath.c_str(), hook_)
                                             : ENOTSUP;
    if (error == ENOTSUP) error = RenameAfterCheck(oldPath.c_str(), newPath.c_str());
  }
  if (error != 0) return FileErrorFromErrno(error);
  NoteOwnRename(*memory_, before, from, to);
  return FileError::None;
}

}  // namespace z27::posix
