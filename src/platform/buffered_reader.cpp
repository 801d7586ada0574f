#include "platform/buffered_reader.h"

#include <algorithm>
#include <cstring>

namespace sonivert::platform {

BufferedReader::BufferedReader(File& file) : file_(file), size_(file.Size()), position_(file.Position()) {}

void BufferedReader::Seek(int64_t position) {
  if (position < 0) throw FileError("Seek before the start of \"" + file_.Name() + "\"");
  position_ = position;
}

size_t BufferedReader::ReadUpTo(void* buffer, size_t count) {
  char* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    if (position_ >= blockStart_ && position_ < blockStart_ + static_cast<int64_t>(blockLength_)) {
      const size_t offset = static_cast<size_t>(position_ - blockStart_);
      const size_t piece = std::min(count - done, blockLength_ - offset);
      std::memcpy(out + done, block_.data() + offset, piece);
      done += piece;
      position_ += static_cast<int64_t>(piece);
      continue;
    }
    file_.Seek(position_);
    if (count - done >= kBlockSize) {
      const size_t got = file_.ReadUpTo(out + done, count - done);
      done += got;
      position_ += static_cast<int64_t>(got);
      break;
    }
    block_.resize(kBlockSize);
    blockStart_ = position_;
    blockLength_ = 0;  // the block stays empty when the read fails
    blockLength_ = file_.ReadUpTo(block_.data(), kBlockSize);
    if (blockLength_ == 0) break;
  }
  return done;
}

void BufferedReader::ReadExact(void* buffer, size_t count) {
  if (ReadUpTo(buffer, count) != count) throw FileError("Read past the end of \"" + file_.Name() + "\"");
}

}  // namespace sonivert::platform
