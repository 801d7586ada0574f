#include "platform/fault_injection.h"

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
  }
  return "?";
}

namespace fault_injection {
namespace {
int64_t g_failAt = 0;
int64_t g_count = 0;
bool g_triggered = false;
FileOperation g_failed = FileOperation::Open;
}  // namespace

void FailOperation(int64_t k) {
  g_failAt = k;
  g_count = 0;
  g_triggered = false;
}

int64_t OperationCount() { return g_count; }

bool Triggered(FileOperation* operation) {
  if (g_triggered && operation) *operation = g_failed;
  return g_triggered;
}

void Count(FileOperation operation) {
  ++g_count;
  if (g_failAt != 0 && g_count == g_failAt) {
    g_triggered = true;
    g_failed = operation;
    throw FileError(std::string("injected failure of ") + FileOperationName(operation));
  }
}

}  // namespace fault_injection
}  // namespace sonivert::platform
