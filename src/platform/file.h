#pragma once

// The file layer: the file operations that the format classes use, on POSIX.
// A failing step raises FileError; the format classes turn it into their results
// (platform/outcome.h).

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/failure.h"

namespace sonivert::platform {

// A failed file operation, with what it means for the user's file. The format classes
// raise it too where they refuse a file for what it holds (not the kind of file they
// read, too large, a tag that cannot be rewritten).
class FileError : public std::runtime_error {
 public:
  explicit FileError(const std::string& message, FailureReason reason = FailureReason::IoError)
      : std::runtime_error(message), reason_(reason) {}
  // Raises again a failure that a nested call recorded.
  explicit FileError(const Failure& failure) : FileError(failure.detail, failure.reason) {}
  FailureReason Reason() const { return reason_; }
  Failure AsFailure() const { return {reason_, what()}; }

 private:
  FailureReason reason_;
};

// A file that cannot be opened or created. The message names the file.
class FileOpenError : public FileError {
 public:
  FileOpenError(const std::string& fileName, const std::string& text, FailureReason reason);
};

// What a failed system call's error number means for the file it was about.
FailureReason ReasonOfErrorNumber(int errorNumber);

enum class Access { ReadOnly, ReadWrite };

// What a name was found to be, and the file behind it: a symbolic link is not followed.
struct FileStatus {
  bool regular = false;  // a regular file, not a link, folder, device or FIFO
  uint32_t owner = 0;    // user ID
  uint32_t group = 0;    // group ID
  unsigned mode = 0;     // permission bits (st_mode & 07777)
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
};

// An open file with a position of its own. Closed by the destructor on every path.
// Only regular files open: a directory, a FIFO or a device fails like a missing file.
class File {
 public:
  // Opens an existing regular file; a symbolic link is followed. An opening for
  // writing refuses a read-only file first (CheckWritable).
  static File Open(const std::string& name, Access access);
  // Opens an existing regular file for reading and writing where `name` itself is one:
  // a symbolic link fails as a missing file.
  static File OpenNotFollowing(const std::string& name);
  // Opens an existing regular file for reading where `name` itself is one; nothing when
  // `name` is a symbolic link.
  static std::optional<File> OpenForReadingUnlessLink(const std::string& name);
  // Creates a file for reading and writing, replacing one of that name.
  // `mode` gives the permission bits of a new file.
  static File Create(const std::string& name, unsigned mode = 0666);
  // Creates a file for reading and writing under a name that nobody has; fails with
  // reason NameTaken when something has it, a link included.
  static File CreateExclusive(const std::string& name, unsigned mode);
  // Creates, in the folder of `name`, a file for reading and writing that has no name
  // until Link gives it `name`: closed before, it leaves nothing behind. Nothing where
  // the folder's file system makes no files without a name.
  static std::optional<File> CreateUnnamed(const std::string& name, unsigned mode);

  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  // The size as this handle sees it: taken when the file was opened or created, and
  // followed through this handle's writes and truncation.
  int64_t Size() const { return size_; }
  // Fails for a negative position; a position past the end is allowed.
  void Seek(int64_t position);
  int64_t Position() const { return position_; }

  // Fails when fewer than `count` bytes are left.
  void ReadExact(void* buffer, size_t count);
  // Returns the number of bytes read; fewer than `count` only at the end of the file.
  size_t ReadUpTo(void* buffer, size_t count);
  // Fails unless every byte is written.
  void Write(const void* buffer, size_t count);
  // The file ends at the current position.
  void Truncate();
  // Data and size reach the disk.
  void Flush();
  // Data and size reach the disk, and what else it takes to read them back; other
  // attributes, such as the time of the last change, may follow later. Cheaper than
  // Flush for bytes written over bytes that the file had.
  void FlushData();
  // Closes the file, reporting a failure; the destructor closes silently.
  void Close();

  // The file as the system sees it now.
  FileStatus Status() const;
  // Takes an exclusive record lock on the whole file, held until this handle closes
  // (not another handle of the same process). False when another handle holds a lock
  // on it.
  bool TryLock();
  // Gives a file made by CreateUnnamed its name; fails with reason NameTaken when
  // something has that name. False, and nothing done, where the system cannot name
  // such a file.
  bool Link();
  // Gives the file the owner and group of `original` where the system permits it (a
  // user other than the administrator keeps the file and may give it only a group of
  // their own), then its permission bits: a file made to take another's place takes
  // on what the user had set.
  void TakeOwnerAndModeOf(const FileStatus& original);

  const std::string& Name() const { return name_; }

 private:
  File(int descriptor, std::string name, int64_t size) : fd_(descriptor), size_(size), name_(std::move(name)) {}
  // Nothing when `accessFlags` hold O_NOFOLLOW and the name is a symbolic link.
  static std::optional<File> OpenRegular(const std::string& name, int accessFlags);
  void WritePart(const void* buffer, size_t count);
  int fd_ = -1;
  int64_t position_ = 0;
  int64_t size_ = 0;
  std::string name_;
};

// Copies `count` bytes from the current position of `from` to the current position of
// `to`, in blocks. Fails when `from` ends before.
void CopyBytes(File& from, File& to, int64_t count);
// Copies everything from the current position of `from` to its end.
void CopyToEnd(File& from, File& to);

// What `name` is, without following a symbolic link; nothing when there is no such name.
std::optional<FileStatus> LookUp(const std::string& name);
// The name of the file that `name` leads to: `name` itself, or for a symbolic link the
// file at the end of its chain of links. A link that leads nowhere fails as a missing
// file.
std::string FileBehind(const std::string& name);

// Permission bits of an existing file (st_mode & 07777).
unsigned FileMode(const std::string& name);
// The status of the regular file that `name` leads to, when nothing may keep a save
// from changing it: a file whose owner write bit is off, or that the user who runs
// this may not write, is refused with reason ReadOnly, as a FileOpenError; so is a
// name that is no regular file, as a missing one. The bits are the user's
// protection of the file, so they hold for the system's administrator too, whom the
// system itself would let write. Every change of a user's file passes here first: an
// opening for writing, and a rebuilt file before it is made (ReplacementFile).
FileStatus CheckWritable(const std::string& name);
void RemoveFile(const std::string& name);
// The names in `folder` reach the disk: a file created, named or removed there stays
// so after a power loss. A file system that takes no flush of a folder is taken as
// having done it.
void FlushFolder(const std::string& folder);
// Renames within the file system; fails, and replaces nothing, when `to` exists,
// also when another program creates it at the same moment.
void RenameNoReplace(const std::string& from, const std::string& to);
// Puts `replacement` in the place of `target` in one atomic step.
void ReplaceFile(const std::string& replacement, const std::string& target);

// Parts of a full name: the folder up to and including its last delimiter, the file
// name without its folder, and the extension from the file name's last dot.
std::string ExtractFilePath(const std::string& fullName);
std::string ExtractFileName(const std::string& fullName);
std::string ExtractFileExt(const std::string& fullName);

}  // namespace sonivert::platform
