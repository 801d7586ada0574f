/*
 * Serves reads at a position of its own from up to three blocks held in memory. Each turn of the
 * loop in ReadUpTo copies from a held block, reads straight into the caller's buffer, or refills
 * the least recently used block and tries again. Since the file is seeked before each read of it,
 * its own position may change freely between calls.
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
  for (int i = 0; i < kBlocks; ++i)
    if (blocks_[i].Holds(position_)) return i;
  return -1;
}

int64_t BufferedReader::NextHeldBlock() const {
  int64_t next = size_;
  for (const Block& block : blocks_)
    if (block.length > 0 && block.start > position_) next = std::min(next, block.start);
  return next;
}

// The block has to cover the current position, or ReadUpTo would give up. With blocks of 8192 in a
// file of 100000 bytes and the last block at 50000, a read at 49990 gets the block from 41808, and
// one at 99000 the block from 91808. In a file shorter than a block the start is 0.
int64_t BufferedReader::BlockStartFor(const Block& last) const {
  const auto size = static_cast<int64_t>(blockSize_);
  int64_t start = position_;
  if (last.length > 0 && position_ < last.start && position_ + size >= last.start) start = last.start - size;
  return std::max<int64_t>(0, std::min(start, size_ - size));
}

// With 8192-byte blocks and 100 bytes held, a read of 10000 copies the 100 and gets 9900 straight,
// while a read of 8200 gets its last 8100 through a block.
size_t BufferedReader::ReadUpTo(void* buffer, size_t count, Reading reading) {
  // A piece of this many bytes or more that no held block has goes straight.
  const size_t straight = reading == Reading::Once ? 1 : blockSize_;
  char* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    const int held = HeldBlock();
    if (held >= 0) {
      Block& block = blocks_[held];
      recent_ = held;
      block.lastUse = ++uses_;
      const size_t offset = static_cast<size_t>(position_ - block.start);
      const size_t piece = std::min(count - done, block.length - offset);
      std::memcpy(out + done, block.bytes.get() + offset, piece);
      done += piece;
      position_ += static_cast<int64_t>(piece);
      continue;
    }
    // Past the end of the file as it was when the reader was made there is nothing.
    if (position_ >= size_) break;
    if (count - done >= straight) {
      const int64_t untilHeld = NextHeldBlock() - position_;
      const auto piece = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count - done), untilHeld));
      file_.Seek(position_);
      const size_t got = file_.ReadUpTo(out + done, piece);
      done += got;
      position_ += static_cast<int64_t>(got);
      // The file has become shorter than `size_`; trying again would never end.
      if (got < piece) break;
      continue;
    }
    // The block used longest ago makes room.
    int oldest = 0;
    // A block not yet used has lastUse 0, so it is taken before one in use.
    for (int i = 1; i < kBlocks; ++i)
      if (blocks_[i].lastUse < blocks_[oldest].lastUse) oldest = i;
    Block& block = blocks_[oldest];
    block.start = BlockStartFor(blocks_[recent_]);
    block.length = 0;  // the block stays empty when the read fails
    block.lastUse = ++uses_;
    // After GrowBlocks a block gets its larger buffer only here, when it is next refilled.
    if (block.capacity < blockSize_) {
      block.bytes = std::make_unique_for_overwrite<char[]>(blockSize_);
      block.capacity = blockSize_;
    }
    file_.Seek(block.start);
    block.length = file_.ReadUpTo(block.bytes.get(), blockSize_);
    recent_ = oldest;
    if (!block.Holds(position_)) break;
  }
  return done;
}

// When this throws, the bytes that were left are already in the buffer and the position is past
// them.
void BufferedReader::ReadExact(void* buffer, size_t count, Reading reading) {
  if (ReadUpTo(buffer, count, reading) != count) throw FileError("Read past the end of \"" + file_.Name() + "\"");
}

}  // namespace sonivert::platform
