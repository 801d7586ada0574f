#pragma once

// A test hook of the file layer: it counts the file operations that can fail on a
// real disk and makes a chosen one of them fail, or ends the process there as a crash
// would, so that tests can check what every save leaves behind when the disk gives out
// or the program dies at any step. It can also record the operations in their order
// and split writes in two, so that a crash can fall in the middle of one.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sonivert::platform {

enum class FileOperation {
  Open,         // open an existing file, or create one
  Read,
  Write,
  Truncate,
  Flush,
  Rename,
  Delete,
  Attributes,   // look whether a named file may be changed (CheckWritable)
  Lookup,       // look whether a name exists, and what it is
  Lock,         // take a record lock on an open file
  Link,         // give a name to a file created without one
  FolderFlush,  // the entries of a folder reach the disk
};

const char* FileOperationName(FileOperation operation);

namespace fault_injection {

// The exit status of a process that CrashAtOperation ended.
inline constexpr int kCrashExitStatus = 86;

// From now on, the k-th counted operation (1 = the next one) fails with a FileError.
// 0 switches failing off. Either call restarts the count.
void FailOperation(int64_t k);
// From now on, the process ends with _exit(kCrashExitStatus) at the k-th counted
// operation, before the operation itself: nothing of the process runs any more, but
// what it wrote stays in the system's cache, as after a crash of the program.
// 0 switches it off. Restarts the count.
void CrashAtOperation(int64_t k);
// Operations counted since the last FailOperation or CrashAtOperation call.
int64_t OperationCount();
// The operation that was made to fail, if the chosen one has come; false otherwise.
bool Triggered(FileOperation* operation = nullptr);

// Every write of the file layer that crosses the end of a page of the file goes out in
// two halves, each counted as a write. A write within one page is not split: the saves
// take it that the system writes a page to the disk whole.
inline constexpr int64_t kWholePage = 4096;
void SplitWrites(bool split);
bool WritesSplit();

// A counted operation and the name of the file or folder it acted on.
struct RecordedOperation {
  FileOperation operation;
  std::string name;
  bool operator==(const RecordedOperation&) const = default;
};
// A write of the file layer (each half of a split one): the file, and the bytes it
// wrote there.
struct RecordedWrite {
  std::string name;
  int64_t offset;
  int64_t length;
  bool operator==(const RecordedWrite&) const = default;
};
// Starts (clearing what was recorded) or stops recording the counted operations, and
// the writes among them.
void RecordOperations(bool record);
const std::vector<RecordedOperation>& RecordedOperations();
const std::vector<RecordedWrite>& RecordedWrites();

// Called by the file layer before each counted operation on `name`; throws when it is
// the chosen one to fail, ends the process when it is the chosen one to crash.
void Count(FileOperation operation, std::string_view name);
// Called by the file layer for each write of `length` bytes at `offset` of `name`,
// after its Count.
void NoteWrite(std::string_view name, int64_t offset, int64_t length);

}  // namespace fault_injection
}  // namespace sonivert::platform
