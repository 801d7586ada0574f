#include "platform/replacement_file.h"

#include <unistd.h>

namespace sonivert::platform {

namespace {

// Only the user can read the new file until it has the target's owner and mode.
constexpr unsigned kPrivateMode = 0600;

File CreateInPlaceOf(const std::string& name, const std::string& target) {
  const FileStatus original = CheckWritable(target);
  File file = File::Create(name, kPrivateMode);
  try {
    file.TakeOwnerAndModeOf(original);
  } catch (const FileError&) {
    // The file closes as the error leaves; its name may go before.
    ::unlink(name.c_str());
    throw;
  }
  return file;
}

}  // namespace

ReplacementFile::ReplacementFile(const std::string& target)
    : target_(FileBehind(target)), name_(target_ + "~"), output_(CreateInPlaceOf(name_, target_)) {}

ReplacementFile::~ReplacementFile() {
  // Removing the name of a file that is still open is allowed on POSIX; the member's
  // own destructor closes it afterwards.
  if (!committed_) ::unlink(name_.c_str());
}

void ReplacementFile::Commit() {
  output_.Flush();
  output_.Close();
  ReplaceFile(name_, target_);
  committed_ = true;
}

}  // namespace sonivert::platform
