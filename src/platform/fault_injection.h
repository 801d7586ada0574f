#pragma once

// A test hook of the file layer: it counts the file operations that can fail on a
// real disk and makes a chosen one of them fail, so that tests can check what every
// save leaves behind when the disk gives out at any step.

#include <cstdint>

namespace sonivert::platform {

enum class FileOperation {
  Open,        // open an existing file, or create one
  Read,
  Write,
  Truncate,
  Flush,
  Rename,
  Delete,
  Attributes,  // clear the attributes of a named file
};

const char* FileOperationName(FileOperation operation);

namespace fault_injection {

// From now on, the k-th counted operation (1 = the next one) fails with a FileError.
// 0 switches failing off. Either call restarts the count.
void FailOperation(int64_t k);
// Operations counted since the last FailOperation call.
int64_t OperationCount();
// The operation that was made to fail, if the chosen one has come; false otherwise.
bool Triggered(FileOperation* operation = nullptr);

// Called by the file layer before each counted operation; throws when it is the chosen one.
void Count(FileOperation operation);

}  // namespace fault_injection
}  // namespace sonivert::platform
