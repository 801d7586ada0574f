#pragma once

// Bytes read in order from some source that can step over bytes without reading them:
// a run of bytes in memory, a range of a file (a FLAC metadata block), or a packet
// spread over Ogg pages. The Vorbis comment codec reads through it, whatever carries
// the comments.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/buffered_reader.h"

namespace sonivert::platform {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Returns the number of bytes read; fewer than `count` once the bytes end.
  virtual size_t ReadUpTo(void* buffer, size_t count) = 0;
  // Steps over `count` bytes; false when the bytes end before.
  virtual bool Skip(uint64_t count) = 0;
  // The bytes read or stepped over so far.
  virtual int64_t Position() const = 0;
};

// The bytes of a span, which must outlive the source.
class SpanSource final : public ByteSource {
 public:
  explicit SpanSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t ReadUpTo(void* buffer, size_t count) override {
    const size_t part = std::min(count, bytes_.size() - position_);
    // The bytes of an empty span may be no bytes at all, which memcpy must not be given.
    if (part > 0) std::memcpy(buffer, bytes_.data() + position_, part);
    position_ += part;
    return part;
  }
  bool Skip(uint64_t count) override {
    const bool whole = count <= bytes_.size() - position_;
    position_ = whole ? position_ + static_cast<size_t>(count) : bytes_.size();
    return whole;
  }
  int64_t Position() const override { return static_cast<int64_t>(position_); }

 private:
  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
};

// The `length` bytes of a file from `offset` on, read through `reader`, which must
// outlive the source; they end early where the file ends.
class FileRangeSource final : public ByteSource {
 public:
  FileRangeSource(BufferedReader& reader, int64_t offset, int64_t length)
      : reader_(reader), offset_(offset), length_(std::max<int64_t>(0, length)) {}

  size_t ReadUpTo(void* buffer, size_t count) override {
    reader_.Seek(offset_ + position_);
    const size_t got = reader_.ReadUpTo(buffer, static_cast<size_t>(std::min<uint64_t>(count, Left())));
    position_ += static_cast<int64_t>(got);
    return got;
  }
  bool Skip(uint64_t count) override {
    const bool whole = count <= Left();
    position_ += static_cast<int64_t>(whole ? count : Left());
    return whole;
  }
  int64_t Position() const override { return position_; }

 private:
  // The bytes of the range after the position that the file holds.
  uint64_t Left() const {
    return static_cast<uint64_t>(std::max<int64_t>(0, std::min(length_, reader_.Size() - offset_) - position_));
  }

  BufferedReader& reader_;
  int64_t offset_;
  int64_t length_;
  int64_t position_ = 0;
};

}  // namespace sonivert::platform
