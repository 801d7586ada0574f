#pragma once

// The one place where the format classes turn what their inner functions throw into
// the bool result of a public Load, Save or Remove and the reason that LastFailure
// gives. Inner functions simply throw: FileError for a failed file operation or a
// refused file, std::bad_alloc when memory runs out.

#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/failure.h"
#include "platform/file.h"
#include "platform/undo_journal.h"

namespace sonivert::platform {

// The failure of a file refused for what it holds, saying what of it: "<name>" <what>.
inline Failure Refusal(const std::string& fileName, std::string_view what, FailureReason reason) {
  return {reason, "\"" + fileName + "\" " + std::string(what)};
}

// Refuses a file for what it holds.
[[noreturn]] inline void Refuse(const std::string& fileName, std::string_view what, FailureReason reason) {
  throw FileError(Refusal(fileName, what, reason));
}

// Why a reader found a file not of the kind it reads; none when the file is of it. The
// readers give this refusal as a value, not thrown: the editor's load asks a file each
// kind in turn, most files it asks are of another kind, and a thrown refusal costs
// more than the rest of the reading.
using NotOfKind = std::optional<Failure>;

// Throws the refusal there is.
inline void Raise(const NotOfKind& refusal) {
  if (refusal) throw FileError(*refusal);
}

// Runs `body`: true when it returns (and gives no NotOfKind, when it gives one), false
// when it throws a FileError or std::bad_alloc or gives a refusal. `last` holds why it
// gave false, reason None after true.
template <typename Body>
bool Attempt(Failure& last, Body&& body) {
  try {
    if constexpr (std::is_same_v<std::invoke_result_t<Body&>, NotOfKind>) {
      if (NotOfKind refusal = body()) {
        last = std::move(*refusal);
        return false;
      }
    } else {
      body();
    }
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

// The file that Load of those classes reads, opened as every load opens it.
inline File OpenedForLoad(const std::string& fileName, Failure& last) {
  return OpenedOrRaised([&] { return OpenForReading(fileName); }, last);
}

// The file that Save of those classes reads and copies, opened once after an
// interrupted save beside it was recovered; nothing when the recovery failed, `last`
// telling why.
inline std::optional<File> OpenedForSave(const std::string& fileName, Failure& last) {
  if (!Attempt(last, [&] { RecoverInterruptedSave(fileName, JournalUse::Changing); })) return std::nullopt;
  return OpenedOrRaised([&] { return File::Open(fileName, Access::ReadOnly); }, last);
}

}  // namespace sonivert::platform
