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

// The file as `open` opens it, for the format classes of Vorbis comments (Ogg Vorbis,
// Ogg Opus, FLAC), whose one failure that leaves Load and Save as an exception is a
// file that cannot be opened: platform::FileOpenError, whose message the editor shows.
// `last` tells it all the same.
template <typename Open>
File OpenedOrRaised(Open open, Failure& last) {
  try {
    return open();
  } catch (const FileOpenError& error) {
    last = error.AsFailure();
    throw;
  }
}

}  // namespace sonivert::platform
