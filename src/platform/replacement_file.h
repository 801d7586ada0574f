#pragma once

// A file rebuilt beside its original under the original's name with "~" appended, and
// put in the original's place in one atomic step. Until Commit succeeds the original
// is untouched; a replacement that is not committed is deleted again. A target that is
// a symbolic link stands for the file it leads to: that file is rebuilt beside itself
// and replaced, and the link stays a link.

#include <string>

#include "platform/file.h"

namespace sonivert::platform {

class ReplacementFile {
 public:
  // Creates "<target>~", replacing a file of that name, with the target's permission
  // bits, and its owner and group where the system permits. A read-only target is
  // refused (CheckWritable) before anything is made; a link that leads nowhere fails as
  // a missing file.
  explicit ReplacementFile(const std::string& target);
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile();

  File& Output() { return output_; }

  // Flushes the new content to disk, closes it and renames it over the target.
  void Commit();

 private:
  std::string target_;
  std::string name_;
  File output_;
  bool committed_ = false;
};

}  // namespace sonivert::platform
