/*
 * Keeps one running count of file operations and compares it in Count with two chosen numbers, one
 * for a failure and one for a crash. Setting either number restarts the count for both. The
 * records of operations and writes are kept apart from the count and have their own switch. All of
 * it is plain global state, so a setting lasts until it is changed.
 */
#include "platform/fault_injection.h"

#include <unistd.h>

#include "platform/file.h"

namespace sonivert::platform {

const char* FileOperationName(FileOperation operation) {
  switch (operation) {
    case FileOperation::Open: return "open";
    case FileOperation::Read: return "read";
    case FileOperation::Write: return "write";
    case FileOperation::Truncate: return "truncate";
    case FileOperation::Flush: return "flush";
    case FileOperation::Rename: return "rename";
    case FileOperation::Delete: return "delete";
    case FileOperation::Attributes: return "attributes";
    case FileOperation::Lookup: return "lookup";
    case FileOperation::Lock: return "lock";
    case FileOperation::Link: return "link";
    case FileOperation::FolderFlush: return "folder flush";
  }
  return "?";
}

namespace fault_injection {
namespace {
int64_t g_failAt = 0;
int64_t g_crashAt = 0;
int64_t g_count = 0;
bool g_triggered = false;
FileOperation g_failed = FileOperation::Open;
bool g_splitWrites = false;
bool g_recording = false;
std::vector<RecordedOperation> g_recorded;
std::vector<RecordedWrite> g_writes;

void Restart() {
  g_count = 0;
  g_triggered = false;
}
}  // namespace

// A crash point set earlier stays in force, and is now counted from here as well.
void FailOperation(int64_t k) {
  g_failAt = k;
  Restart();
}

void CrashAtOperation(int64_t k) {
  g_crashAt = k;
  Restart();
}

int64_t OperationCount() { return g_count; }

bool Triggered(FileOperation* operation) {
  // `operation` is left untouched when nothing was triggered.
  if (g_triggered && operation) *operation = g_failed;
  return g_triggered;
}

void SplitWrites(bool split) { g_splitWrites = split; }

bool WritesSplit() { return g_splitWrites; }

// Stopping clears the records too, so they have to be looked at or copied before this is called
// with false.
void RecordOperations(bool record) {
  g_recording = record;
  g_recorded.clear();
  g_writes.clear();
}

const std::vector<RecordedOperation>& RecordedOperations() { return g_recorded; }

const std::vector<RecordedWrite>& RecordedWrites() { return g_writes; }

void NoteWrite(std::string_view name, int64_t offset, int64_t length) {
  if (g_recording) g_writes.push_back({std::string(name), offset, length});
}

// The operation is recorded before it can crash or fail, so the chosen one is the last entry at
// that moment. The count then runs on past the chosen number, so just one operation fails and a
// retry goes through. When both numbers are the same, the crash comes first.
void Count(FileOperation operation, std::string_view name) {
  ++g_count;
  if (g_recording) g_recorded.push_back({operation, std::string(name)});
  if (g_crashAt != 0 && g_count == g_crashAt) _exit(kCrashExitStatus);
  if (g_failAt != 0 && g_count == g_failAt) {
    g_triggered = true;
    g_failed = operation;
    throw FileError(std::string("injected failure of ") + FileOperationName(operation));
  }
}

}  // namespace fault_injection
}  // namespace sonivert::platform
