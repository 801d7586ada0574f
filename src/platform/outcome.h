#pragma once

// The one place where the format classes turn what their inner functions throw into
// the bool result of a public Load, Save or Remove and the reason that LastFailure
// gives. Inner functions simply throw: FileError for a failed file operation or a
// refused file, std::bad_alloc when memory runs out.

#include <new>
#include <string>
#include <string_view>

#include "platform/failure.h"
#include "platform/file.h"

namespace sonivert::platform {

// Refuses a file for what it holds, saying what of it: "<name>" <what>.
[[noreturn]] inline void Refuse(const std::string& fileName, std::string_view what, FailureReason reason) {
  throw FileError("\"" + fileName + "\" " + std::string(what), reason);
}

// Runs `body`: true when it returns, false when it throws a FileError or
// std::bad_alloc. `last` holds why it gave false, reason None after true.
template <typename Body>
bool Attempt(Failure& last, Body&& body) {
  try {
    body();
    last = {};
    return true;
  } catch (const FileError& error) {
    last = error.AsFailure();
  } catch (const std::bad_alloc&) {
    last = {FailureReason::OutOfMemory, "Out of memory"};
  }
  return false;
}

}  // namespace sonivert::platform
