#include "platform/posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace z27::posix {
namespace {

FileIdentity IdentityOf(const struct stat& info) {
  return FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

int64_t Nanoseconds(const struct timespec& time) {
  return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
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

class PosixDirectoryStream : public DirectoryStream {
 public:
  explicit PosixDirectoryStream(DIR* directory) : directory_(directory) {}
  ~PosixDirectoryStream() override { closedir(directory_); }
  PosixDirectoryStream(const PosixDirectoryStream&) = delete;
  PosixDirectoryStream& operator=(const PosixDirectoryStream&) = delete;

  FileError Next(std::string& name, KindHint& hint) override {
    for (;;) {
      errno = 0;
      const struct dirent* entry = readdir(directory_);
      if (entry == nullptr) return errno == 0 ? FileError::NotFound : FileErrorFromErrno(errno);
      const char* text = entry->d_name;
      if (text[0] == '.' && (text[1] == 0 || (text[1] == '.' && text[2] == 0))) continue;
      name.assign(text);
      hint = HintOf(entry->d_type);
      return FileError::None;
    }
  }

 private:
  DIR* directory_;
};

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

FileError PosixFileSystem::OpenCurrentDirectory(std::unique_ptr<DirectoryStream>& stream) {
  DIR* directory = opendir(".");
  if (directory == nullptr) return FileErrorFromErrno(errno);
  struct stat info;
  // A directory removed while it is current can still be opened, and reads empty.
  FileError error = fstat(dirfd(directory), &info) != 0 ? FileErrorFromErrno(errno)
                    : info.st_nlink == 0                ? FileError::NotFound
                                                        : FileError::None;
  if (error != FileError::None) {
    closedir(directory);
    return error;
  }
  stream = std::make_unique<PosixDirectoryStream>(directory);
  return FileError::None;
}

FileError PosixFileSystem::Details(std::string_view name, EntryDetails& details) {
  std::string path(name);
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return FileErrorFromErrno(errno);
  details.kind = KindOf(info.st_mode);
  details.identity = IdentityOf(info);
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

std::optional<DirectoryStamp> PosixFileSystem::CurrentDirectoryStamp() {
  struct stat info;
  if (stat(".", &info) != 0 || info.st_nlink == 0) return std::nullopt;
  return DirectoryStamp{IdentityOf(info), Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim)};
}

FileError PosixFileSystem::RenameNoReplace(std::string_view from, std::string_view to) {
  std::string oldPath(from);
  std::string newPath(to);
  int error = Tried(hook_, RenameStep::Exclusive)
                  ? RenameExclusive(oldPath.c_str(), newPath.c_str())
                  : ENOSYS;
  if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
    error = Tried(hook_, RenameStep::ByLink) ? RenameByLink(oldPath.c_str(), newPath.c_str(), hook_)
                                             : ENOTSUP;
    if (error == ENOTSUP) error = RenameAfterCheck(oldPath.c_str(), newPath.c_str());
  }
  return FileErrorFromErrno(error);
}

}  // namespace z27::posix
