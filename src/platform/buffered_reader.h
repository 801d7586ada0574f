#pragma once

// Reading an open File through a buffer. The walks over ID3v2 frames and Vorbis
// comment entries read a few bytes at a time and seek past the rest; through this
// reader those pieces come from blocks read ahead, so a region of the file costs about
// one pass over its bytes whatever the number of pieces it is made of. A seek reads
// nothing, and a read of a block or more goes straight into the caller's buffer, so
// data that is skipped (a picture, the rest of a long comment) is not read; what of
// such a read a held block has comes from the block.
//
// Three blocks are kept, so that the reads of a file's start (tag headers, first frames),
// of its end (a trailing tag, the last pages) and of one place between (the pages of a
// comment header that runs on) can take turns without reading any of them again; the
// block used longest ago makes room for a new one. A block read near the end of the
// file is the file's last block, and a read just before the block read last (a search
// backwards) gets the block that ends where that one starts.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/file.h"

namespace sonivert::platform {

// How a read gets what no held block has: through a block read from there on, or
// straight into the caller's buffer, for bytes that are looked at once with no read
// near them after, so that the blocks held stay.
enum class Reading { Ahead, Once };

class BufferedReader {
 public:
  static constexpr size_t kBlockSize = 8 * 1024;

  // Reads `file` from its current position on, in blocks of `blockSize` bytes. The file
  // must outlive the reader; its own position is not kept up to date.
  explicit BufferedReader(File& file, size_t blockSize = kBlockSize);

  const std::string& Name() const { return file_.Name(); }
  // The file's size when the reader was made.
  int64_t Size() const { return size_; }
  int64_t Position() const { return position_; }
  // Fails for a negative position; a position past the end is allowed.
  void Seek(int64_t position);
  // Reads from here on go in blocks of at least `blockSize` bytes: for a long run of
  // bytes that is read through in any case, fewer and larger reads.
  void GrowBlocks(size_t blockSize) { blockSize_ = std::max(blockSize_, blockSize); }

  // Returns the number of bytes read; fewer than `count` only at the end of the file.
  size_t ReadUpTo(void* buffer, size_t count, Reading reading = Reading::Ahead);
  // Fails when fewer than `count` bytes are left.
  void ReadExact(void* buffer, size_t count, Reading reading = Reading::Ahead);

 private:
  static constexpr int kBlocks = 3;
  struct Block {
    // Of `capacity` bytes, left as they are until a read fills them.
    std::unique_ptr<char[]> bytes;
    size_t capacity = 0;
    int64_t start = 0;
    size_t length = 0;
    uint64_t lastUse = 0;
    bool Holds(int64_t position) const {
      return position >= start && position < start + static_cast<int64_t>(length);
    }
  };

  // The index of the block that holds the current position, or -1.
  int HeldBlock() const;
  // Where the first held block after the current position starts, or the file's size.
  int64_t NextHeldBlock() const;
  // Where a block for a read at the current position starts, `last` being the block
  // used last.
  int64_t BlockStartFor(const Block& last) const;

  File& file_;
  size_t blockSize_;
  int64_t size_;
  int64_t position_;
  Block blocks_[kBlocks];
  int recent_ = 0;  // the block used last
  uint64_t uses_ = 0;
};

}  // namespace sonivert::platform
