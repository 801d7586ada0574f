#pragma once

// Bytes read in order from some source that can step over bytes without reading them:
// a run of bytes in memory, a range of a file, or a packet spread over Ogg pages. The
// Vorbis comment codec reads through it, whatever carries the comments.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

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
    std::memcpy(buffer, bytes_.data() + position_, part);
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

}  // namespace sonivert::platform
