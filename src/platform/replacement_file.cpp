#include "platform/replacement_file.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sonivert::platform {
namespace {

// The name of the file that `name` leads to: `name` itself, or for a symbolic link the
// file at the end of its chain of links.
std::string FileBehind(const std::string& name) {
  struct stat info;
  if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return name;
  char resolved[PATH_MAX];
  if (::realpath(name.c_str(), resolved) == nullptr)
    throw FileOpenError(name, std::strerror(errno), ReasonOfErrorNumber(errno));
  return resolved;
}

}  // namespace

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
