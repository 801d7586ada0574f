/*
 * Serves reads by copying from two blocks held in memory. Seek only moves position_; ReadUpTo asks
 * HeldBlock for a block with that position, and failing that refills the one used longer ago from
 * where BlockStartFor places it, then loops to copy from it. ReadExact turns a short count into an
 * error.
 */
#include "platform/buffered_reader.h"

#include <algorithm>
#include <cstring>

namespace sonivert::platform {

BufferedReader::BufferedReader(File& file, size_t blockSize)
    : file_(file), blockSize_(blockSize), size_(file.Size()), position_(file.Position()) {}

void BufferedReader::Seek(int64_t position) {
  if (position < 0) throw FileError("Seek before the start of \"" + file_.Name() + "\"");
  position_ = position;
}

int BufferedReader::HeldBlock() const {
  if (blocks_[recent_].Holds(position_)) return recent_;
  if (blocks_[1 - recent_].Holds(position_)) return 1 - recent_;
  return -1;
}

int64_t BufferedReader::BlockStartFor(const Block& last) const {
  const auto size = static_cast<int64_t>(blockSize_);
  int64_t start = position_;
  // With 8192-byte blocks, the last one starting at 20000 and a read at 15000, the new block
  // starts at 11808 and ends at 20000, so the two don't overlap.
  if (last.length > 0 && position_ < last.start && position_ + size >= last.start) start = last.start - size;
  // In a file smaller than a block the inner minimum is negative, hence the floor of 0.
  return std::max<int64_t>(0, std::min(start, size_ - size));
}

size_t BufferedReader::ReadUpTo(void* buffer, size_t count) {
  char* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    const int held = HeldBlock();
    if (held >= 0) {
      const Block& block = blocks_[held];
      recent_ = held;
      const size_t offset = static_cast<size_t>(position_ - block.start);
      const size_t piece = std::min(count - done, block.length - offset);
      std::memcpy(out + done, block.bytes.data() + offset, piece);
      done += piece;
      position_ += static_cast<int64_t>(piece);
      continue;
    }
    // Past the end of the file as it was when the reader was made there is nothing.
    if (position_ >= size_) break;
    if (count - done >= blockSize_) {
      file_.Seek(position_);
      const size_t got = file_.ReadUpTo(out + done, count - done);
      done += got;
      position_ += static_cast<int64_t>(got);
      break;
    }
    // The block used longer ago makes room.
    Block& block = blocks_[1 - recent_];
    block.start = BlockStartFor(blocks_[recent_]);
    block.length = 0;  // the block stays empty when the read fails
    block.bytes.resize(blockSize_);
    file_.Seek(block.start);
    block.length = file_.ReadUpTo(block.bytes.data(), blockSize_);
    recent_ = 1 - recent_;
    // If the file has become shorter than size_, the refill may not reach the position; without
    // this exit the loop would repeat the same read forever.
    if (!block.Holds(position_)) break;
  }
  return done;
}

void BufferedReader::ReadExact(void* buffer, size_t count) {
  if (ReadUpTo(buffer, count) != count) throw FileError("Read past the end of \"" + file_.Name() + "\"");
}

}  // namespace sonivert::platform
