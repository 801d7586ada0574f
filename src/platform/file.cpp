#include "platform/file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/fault_injection.h"

namespace sonivert::platform {
namespace {

std::string SystemReason() { return std::strerror(errno); }

// A new name that cannot be made beside the user's file: a refusal is the folder's.
FailureReason ReasonOfCreate(int errorNumber) {
  const FailureReason reason = ReasonOfErrorNumber(errorNumber);
  return reason == FailureReason::NotWritable ? FailureReason::FolderNotWritable : reason;
}

[[noreturn]] void Fail(const std::string& what, const std::string& name,
                       FailureReason (*reasonOf)(int) = ReasonOfErrorNumber) {
  const int number = errno;
  throw FileError(what + " \"" + name + "\": " + std::strerror(number), reasonOf(number));
}

FileStatus StatusOf(const struct stat& info) {
  return {S_ISREG(info.st_mode),
          info.st_uid,
          info.st_gid,
          static_cast<unsigned>(info.st_mode & 07777),
          static_cast<uint64_t>(info.st_dev),
          static_cast<uint64_t>(info.st_ino),
          static_cast<int64_t>(info.st_size)};
}

// The folder of a full name, "." for a name without one.
std::string FolderOf(const std::string& name) {
  const std::string folder = ExtractFilePath(name);
  return folder.empty() ? "." : folder;
}

constexpr int64_t kCopyBlock = 64 * 1024;
constexpr int64_t kPageSize = 4096;

// An injected failure of an open is reported as the open failure it stands for, so that
// callers which treat open failures apart from other failures meet the same error type.
void CountOpen(const std::string& name) {
  try {
    fault_injection::Count(FileOperation::Open, name);
  } catch (const FileError& error) {
    throw FileOpenError(name, error.what(), error.Reason());
  }
}

}  // namespace

FileOpenError::FileOpenError(const std::string& fileName, const std::string& text, FailureReason reason)
    : FileError("Cannot open file \"" + fileName + "\". " + text, reason) {}

FailureReason ReasonOfErrorNumber(int errorNumber) {
  switch (errorNumber) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
      return FailureReason::Missing;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EBUSY:
      return FailureReason::NotWritable;
    case EEXIST:
    case ENOTEMPTY:
      return FailureReason::NameTaken;
    case ENOSPC:
    case EDQUOT:
      return FailureReason::NoSpace;
    case ENOMEM:
      return FailureReason::OutOfMemory;
    case EFBIG:
    case EOVERFLOW:
      return FailureReason::TooLarge;
    default:
      return FailureReason::IoError;
  }
}

File File::Open(const std::string& name, Access access) {
  if (access == Access::ReadOnly) return *OpenRegular(name, O_RDONLY);
  CheckWritable(name);
  return *OpenRegular(name, O_RDWR);
}

File File::OpenNotFollowing(const std::string& name) {
  std::optional<File> file = OpenRegular(name, O_RDWR | O_NOFOLLOW);
  if (!file) {
    errno = ELOOP;
    throw FileOpenError(name, SystemReason(), FailureReason::Missing);
  }
  return std::move(*file);
}

std::optional<File> File::OpenForReadingUnlessLink(const std::string& name) {
  return OpenRegular(name, O_RDONLY | O_NOFOLLOW);
}

std::optional<File> File::OpenRegular(const std::string& name, int accessFlags) {
  CountOpen(name);
  // O_NONBLOCK keeps a FIFO from blocking the open; anything but a regular file is
  // then refused below.
  const int fd = ::open(name.c_str(), accessFlags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ELOOP && (accessFlags & O_NOFOLLOW) != 0) return std::nullopt;
    // A directory cannot be opened for writing; say what a missing file says.
    if (errno == EISDIR) errno = ENOENT;
    throw FileOpenError(name, SystemReason(), ReasonOfErrorNumber(errno));
  }
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    errno = ENOENT;
    throw FileOpenError(name, SystemReason(), FailureReason::Missing);
  }
  // Writes block as usual from here on; O_NONBLOCK was the only status flag. Reading a
  // regular file is the same with it or without it, so an opening for reading keeps it.
  if ((accessFlags & O_ACCMODE) != O_RDONLY) ::fcntl(fd, F_SETFL, 0);
  return File(fd, name, info.st_size);
}

File File::Create(const std::string& name, unsigned mode) {
  CountOpen(name);
  // A file of that name is removed first and the new one made exclusively, so that a
  // link planted under the name cannot redirect the writing elsewhere.
  if (::unlink(name.c_str()) != 0 && errno != ENOENT)
    throw FileOpenError(name, SystemReason(), ReasonOfCreate(errno));
  const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw FileOpenError(name, SystemReason(), ReasonOfCreate(errno));
  if (::fchmod(fd, mode & 07777) != 0) {
    const int saved = errno;
    ::close(fd);
    ::unlink(name.c_str());
    errno = saved;
    throw FileOpenError(name, SystemReason(), ReasonOfCreate(saved));
  }
  return File(fd, name, 0);
}

File File::CreateExclusive(const std::string& name, unsigned mode) {
  CountOpen(name);
  const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 07777);
  if (fd < 0) throw FileOpenError(name, SystemReason(), ReasonOfCreate(errno));
  return File(fd, name, 0);
}

std::optional<File> File::CreateUnnamed(const std::string& name, unsigned mode) {
  CountOpen(name);
  const std::string folder = FolderOf(name);
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode & 07777);
  if (fd >= 0) return File(fd, name, 0);
  // A file system without such files says so in one of these ways; a kernel that does
  // not know O_TMPFILE takes it for O_DIRECTORY and finds the folder not writable as one.
  if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return std::nullopt;
  throw FileOpenError(name, SystemReason(), ReasonOfCreate(errno));
}

File::File(File&& other) noexcept
    : fd_(other.fd_), position_(other.position_), size_(other.size_), name_(std::move(other.name_)) {
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    position_ = other.position_;
    size_ = other.size_;
    name_ = std::move(other.name_);
    other.fd_ = -1;
  }
  return *this;
}

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

void File::Seek(int64_t position) {
  if (position < 0) throw FileError("Seek before the start of \"" + name_ + "\"");
  position_ = position;
}

void File::ReadExact(void* buffer, size_t count) {
  if (ReadUpTo(buffer, count) != count) throw FileError("Read past the end of \"" + name_ + "\"");
}

size_t File::ReadUpTo(void* buffer, size_t count) {
  fault_injection::Count(FileOperation::Read, name_);
  size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd_, static_cast<char*>(buffer) + done, count - done, position_);
    if (got < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot read", name_);
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
    position_ += got;
  }
  return done;
}

void File::Write(const void* buffer, size_t count) {
  if (fault_injection::WritesSplit() && count > 1 &&
      position_ / fault_injection::kWholePage != (position_ + static_cast<int64_t>(count) - 1) / fault_injection::kWholePage) {
    const size_t half = count / 2;
    WritePart(buffer, half);
    WritePart(static_cast<const char*>(buffer) + half, count - half);
  } else {
    WritePart(buffer, count);
  }
}

void File::WritePart(const void* buffer, size_t count) {
  fault_injection::Count(FileOperation::Write, name_);
  fault_injection::NoteWrite(name_, position_, static_cast<int64_t>(count));
  size_t done = 0;
  while (done < count) {
    const ssize_t put = ::pwrite(fd_, static_cast<const char*>(buffer) + done, count - done, position_);
    if (put < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot write", name_);
    }
    done += static_cast<size_t>(put);
    position_ += put;
  }
  size_ = std::max(size_, position_);
}

void File::Truncate() {
  fault_injection::Count(FileOperation::Truncate, name_);
  if (::ftruncate(fd_, position_) != 0) Fail("Cannot truncate", name_);
  size_ = position_;
}

void File::Flush() {
  fault_injection::Count(FileOperation::Flush, name_);
  if (::fsync(fd_) != 0) Fail("Cannot flush", name_);
}

void File::FlushData() {
  fault_injection::Count(FileOperation::Flush, name_);
  if (::fdatasync(fd_) != 0) Fail("Cannot flush", name_);
}

void File::Close() {
  const int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0) Fail("Cannot close", name_);
}

FileStatus File::Status() const {
  struct stat info;
  if (::fstat(fd_, &info) != 0) Fail("Cannot read the attributes of", name_);
  return StatusOf(info);
}

bool File::TryLock() {
  fault_injection::Count(FileOperation::Lock, name_);
  // A lock of the open file description, not of the process: another handle of this
  // same process is refused too, and closing another handle of the file keeps it.
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (::fcntl(fd_, F_OFD_SETLK, &lock) == 0) return true;
  if (errno == EAGAIN || errno == EACCES) return false;
  // A file system without record locks: nobody else can hold one either.
  if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) return true;
  Fail("Cannot lock", name_);
}

bool File::Link() {
  fault_injection::Count(FileOperation::Link, name_);
  // The documented way to name a file made with O_TMPFILE: through its entry in
  // /proc, which needs no privilege (a link of the descriptor itself does).
  const std::string entry = "/proc/self/fd/" + std::to_string(fd_);
  if (::linkat(AT_FDCWD, entry.c_str(), AT_FDCWD, name_.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0) return false;
  Fail("Cannot create", name_, ReasonOfCreate);
}

void File::TakeOwnerAndModeOf(const FileStatus& original) {
  // Where the owner may not be given, the group alone may. A refusal of both leaves the
  // file the user's own, which is what the system gives every file the user makes.
  if (::fchown(fd_, original.owner, original.group) != 0) ::fchown(fd_, static_cast<uid_t>(-1), original.group);
  // After the owner: a change of owner may clear the set-user-ID and set-group-ID bits.
  if (::fchmod(fd_, original.mode) != 0) Fail("Cannot change the permissions of", name_, ReasonOfCreate);
}

void CopyBytes(File& from, File& to, int64_t count) {
  std::vector<char> block(static_cast<size_t>(std::min<int64_t>(count, kCopyBlock)));
  while (count > 0) {
    // The first block ends on a page boundary of the new file, so that every later write
    // covers whole pages: a copy shifted against its source (a new tag or comment packet
    // of another length in front) then costs, flush included, what a straight copy costs.
    const int64_t toBoundary = kCopyBlock - to.Position() % kPageSize;
    const size_t chunk = static_cast<size_t>(std::min(count, toBoundary));
    from.ReadExact(block.data(), chunk);
    to.Write(block.data(), chunk);
    count -= static_cast<int64_t>(chunk);
  }
}

void CopyToEnd(File& from, File& to) {
  CopyBytes(from, to, std::max<int64_t>(0, from.Size() - from.Position()));
}

std::optional<FileStatus> LookUp(const std::string& name) {
  fault_injection::Count(FileOperation::Lookup, name);
  struct stat info;
  if (::lstat(name.c_str(), &info) == 0) return StatusOf(info);
  if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
  Fail("Cannot look for", name);
}

std::string FileBehind(const std::string& name) {
  struct stat info;
  if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return name;
  char resolved[PATH_MAX];
  if (::realpath(name.c_str(), resolved) == nullptr)
    throw FileOpenError(name, SystemReason(), ReasonOfErrorNumber(errno));
  return resolved;
}

unsigned FileMode(const std::string& name) {
  struct stat info;
  if (::stat(name.c_str(), &info) != 0) Fail("Cannot read the attributes of", name);
  return info.st_mode & 07777;
}

FileStatus CheckWritable(const std::string& name) {
  try {
    fault_injection::Count(FileOperation::Attributes, name);
  } catch (const FileError& error) {
    throw FileOpenError(name, error.what(), error.Reason());
  }
  struct stat info;
  if (::stat(name.c_str(), &info) != 0) throw FileOpenError(name, SystemReason(), ReasonOfErrorNumber(errno));
  if (!S_ISREG(info.st_mode)) {
    errno = ENOENT;
    throw FileOpenError(name, SystemReason(), FailureReason::Missing);
  }
  if ((info.st_mode & S_IWUSR) == 0) throw FileOpenError(name, "It is read-only.", FailureReason::ReadOnly);
  // The rights of the user who runs this, as an opening for writing finds them; a file
  // locked against change (immutable) says EPERM, which is not the user's protection.
  if (::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0) {
    const FailureReason reason = errno == EACCES ? FailureReason::ReadOnly : ReasonOfErrorNumber(errno);
    throw FileOpenError(name, SystemReason(), reason);
  }
  return StatusOf(info);
}

void RemoveFile(const std::string& name) {
  fault_injection::Count(FileOperation::Delete, name);
  if (::unlink(name.c_str()) != 0) Fail("Cannot delete", name);
}

void FlushFolder(const std::string& folder) {
  const std::string name = folder.empty() ? "." : folder;
  fault_injection::Count(FileOperation::FolderFlush, name);
  const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Fail("Cannot open the folder", name);
  const int result = ::fsync(fd);
  const int number = errno;
  ::close(fd);
  errno = number;
  if (result != 0 && errno != EINVAL && errno != ENOTSUP && errno != EROFS) Fail("Cannot flush the folder", name);
}

void RenameNoReplace(const std::string& from, const std::string& to) {
  fault_injection::Count(FileOperation::Rename, from);
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  if (errno != EINVAL && errno != ENOSYS) Fail("Cannot rename", from, ReasonOfCreate);
  // The file system has no exclusive rename: a hard link fails as well when the new
  // name exists, and the old name is then dropped.
  if (::link(from.c_str(), to.c_str()) != 0) Fail("Cannot rename", from);
  if (::unlink(from.c_str()) != 0) {
    const int saved = errno;
    ::unlink(to.c_str());
    errno = saved;
    Fail("Cannot rename", from);
  }
}

void ReplaceFile(const std::string& replacement, const std::string& target) {
  fault_injection::Count(FileOperation::Rename, target);
  // The folder took the replacement already, so a refusal now is the target's own: a
  // file locked against change (immutable) or guarded by a sticky folder.
  if (::rename(replacement.c_str(), target.c_str()) != 0) Fail("Cannot replace", target);
}

std::string ExtractFilePath(const std::string& fullName) {
  const size_t slash = fullName.rfind('/');
  return slash == std::string::npos ? std::string() : fullName.substr(0, slash + 1);
}

std::string ExtractFileName(const std::string& fullName) {
  const size_t slash = fullName.rfind('/');
  return slash == std::string::npos ? fullName : fullName.substr(slash + 1);
}

std::string ExtractFileExt(const std::string& fullName) {
  const std::string name = ExtractFileName(fullName);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

}  // namespace sonivert::platform
