#include "platform/replacement_file.h"

#include <sys/stat.h>
#include <unistd.h>

namespace sonivert::platform {

ReplacementFile::ReplacementFile(const std::string& target)
    : target_(FileBehind(target)), name_(target_ + "~"), output_(File::Create(name_, FileMode(target_) | S_IWUSR)) {}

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
