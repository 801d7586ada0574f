#include "tags/id3v2_frames.h"

#include <algorithm>

#include "platform/little_endian.h"

namespace sonivert::id3v2 {
namespace {

constexpr uint32_t kLargestFrameSize = 0x7FFFFFFF;

uint32_t BigEndian(const unsigned char* bytes, size_t count) {
  return static_cast<uint32_t>(platform::GetBigEndian(bytes, count));
}

bool IsIdByte(unsigned char byte) { return (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9'); }

// The offset of the first frame: right after the tag header, or after the extended
// header when the tag has one. Version 2.3 gives its extended header a plain size that
// leaves out its own 4 size bytes; version 2.4 a syncsafe size that counts them. Bytes
// too short to hold the size give their end, where the walk stops. Some taggers set
// the flag and write no extended header: where its size would stand, a frame ID begins
// (no extended header is hundreds of megabytes long), and the frames start right there.
int64_t FirstFramePosition(TagBytes& bytes) {
  if (bytes.MajorVersion() < 3 || (bytes.TagFlags() & kExtendedHeader) == 0) return kTagHeaderSize;
  if (bytes.End() < kTagHeaderSize + 4) return bytes.End();
  unsigned char size[4];
  bytes.Read(kTagHeaderSize, size, sizeof size);
  if (std::all_of(size, size + 4, IsIdByte)) return kTagHeaderSize;
  if (bytes.MajorVersion() == 3) return kTagHeaderSize + 4 + BigEndian(size, 4);
  return kTagHeaderSize + SyncsafeValue(size);
}

// How far a walk with `sizeRule` gets before the frames stop making sense (see
// SizeRuleOf): the frames it counts, and where it stops.
struct FrameRun {
  int64_t count = 0;
  int64_t end = 0;
};

FrameRun RunOfFrames(TagBytes& bytes, int64_t position, FrameSizeRule sizeRule) {
  FrameRun run;
  while (position + kFrameHeaderSize <= bytes.TagEnd()) {
    unsigned char header[kFrameHeaderSize];
    bytes.Read(position, header, sizeof header);
    if (!std::all_of(header, header + 4, IsIdByte)) break;  // a zero byte (padding) included
    const FrameHeader frame = ParseFrameHeader(header, 4, sizeRule);
    const int64_t end = position + kFrameHeaderSize + frame.dataSize;
    if (end > bytes.TagEnd()) break;
    ++run.count;
    position = end;
  }
  run.end = position;
  return run;
}

// Whether every byte of the tag from `position` to its end is zero.
bool ZeroToTagEnd(TagBytes& bytes, int64_t position) {
  const int64_t end = std::min(bytes.TagEnd(), bytes.End());
  unsigned char piece[4096];
  for (int64_t at = position; at < end;) {
    const size_t count = static_cast<size_t>(std::min<int64_t>(end - at, sizeof piece));
    bytes.Read(at, piece, count);
    if (!std::all_of(piece, piece + count, [](unsigned char byte) { return byte == 0; })) return false;
    at += static_cast<int64_t>(count);
  }
  return true;
}

// The rule by which the frame sizes of the tag, whose first frame is at `first`, are
// read: syncsafe for version 2.4 (three bytes for version 2.2, which ignores the rule)
// unless walking the frames both ways finds more frames with plain sizes, and the
// syncsafe walk does not end where the tag ends or where only zero bytes follow. Each
// walk starts at the first frame and counts the frames whose ID is four letters A-Z
// or digits and whose data ends within the tag; it stops at the end of the tag, at a
// zero byte where an ID would begin, at an ID with any other byte, or at a frame that
// would run past the tag's end, which is not counted. Some players wrote version 2.4
// tags with plain sizes: for their frames of 128 bytes or more only the plain reading
// finds the next frame, and the syncsafe one lands inside a frame's data. A syncsafe
// walk that ends in the padding read the tag to its end, whatever a plain reading
// finds inside the frames' data.
FrameSizeRule SizeRuleOf(TagBytes& bytes, int64_t first) {
  if (bytes.MajorVersion() != 4) return FrameSizeRule::Plain;
  const FrameRun syncsafe = RunOfFrames(bytes, first, FrameSizeRule::Syncsafe);
  if (RunOfFrames(bytes, first, FrameSizeRule::Plain).count <= syncsafe.count || ZeroToTagEnd(bytes, syncsafe.end))
    return FrameSizeRule::Syncsafe;
  return FrameSizeRule::Plain;
}

}  // namespace

int64_t FrameHeaderSize(uint8_t majorVersion) { return majorVersion == 2 ? kFrameHeaderSize22 : kFrameHeaderSize; }

FrameHeader ParseFrameHeader(std::span<const unsigned char> bytes, uint8_t majorVersion, FrameSizeRule sizeRule) {
  FrameHeader frame;
  if (majorVersion == 2) {
    frame.id.assign(reinterpret_cast<const char*>(bytes.data()), 3);
    frame.dataSize = BigEndian(bytes.data() + 3, 3);
    return frame;
  }
  frame.id.assign(reinterpret_cast<const char*>(bytes.data()), 4);
  frame.sizeRule = sizeRule;
  frame.sizeBytes = BigEndian(bytes.data() + 4, 4);
  if (sizeRule == FrameSizeRule::Syncsafe) {
    frame.dataSize = SyncsafeValue(bytes.data() + 4);
    frame.syncsafeSize = (bytes[4] | bytes[5] | bytes[6] | bytes[7]) < 0x80;
  } else {
    frame.dataSize = BigEndian(bytes.data() + 4, 4);
  }
  frame.statusFlags = bytes[8];
  frame.formatFlags = bytes[9];
  return frame;
}

void AppendFrameHeader(std::string& bytes, const FrameHeader& header, uint8_t majorVersion) {
  const std::string_view id = header.id;
  unsigned char size[4];
  if (majorVersion == 4) {
    PutSyncsafeValue(header.dataSize, size);
  } else {
    for (int i = 0; i < 4; ++i) size[i] = static_cast<unsigned char>(header.dataSize >> (24 - 8 * i));
  }
  const char encoded[kFrameHeaderSize] = {
      id[0], id[1], id[2], id[3],
      static_cast<char>(size[0]), static_cast<char>(size[1]), static_cast<char>(size[2]), static_cast<char>(size[3]),
      static_cast<char>(header.statusFlags), static_cast<char>(header.formatFlags)};
  bytes.append(encoded, sizeof encoded);
}

DataLayout LayoutOf(uint8_t majorVersion, uint8_t tagFlags, uint8_t formatFlags) {
  DataLayout layout;
  if (majorVersion == 3) {
    layout.usable = (formatFlags & kCompressedFrame23) == 0;
  } else if (majorVersion == 4) {
    layout.usable = (formatFlags & (kCompressedFrame | kEncryptedFrame | kUndefinedFormatFlags24)) == 0;
    layout.prefix = ((formatFlags & kGroupedFrame) ? 1 : 0) + ((formatFlags & kDataLengthIndicator) ? 4 : 0);
    layout.unsynchronised = (formatFlags & kUnsynchronisedFrame) != 0 || (tagFlags & kUnsynchronisedTag) != 0;
  }
  return layout;
}

void Resynchronise(std::string& bytes) {
  size_t kept = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    bytes[kept++] = bytes[i];
    if (static_cast<unsigned char>(bytes[i]) == 0xFF && i + 1 < bytes.size() && bytes[i + 1] == 0) ++i;
  }
  bytes.resize(kept);
}

uint64_t FrameIdKey(std::string_view id) {
  uint64_t key = id.size();
  for (char c : id) key = key << 8 | static_cast<unsigned char>(c);
  return key;
}

const std::array<uint64_t, kFrameSlotCount>& SlotIdKeys(uint8_t majorVersion) {
  using Keys = std::array<uint64_t, kFrameSlotCount>;
  const auto keysOf = [](const std::array<std::string_view, kFrameSlotCount>& ids) {
    Keys keys;
    for (int slot = 0; slot < kFrameSlotCount; ++slot) keys[slot] = FrameIdKey(ids[slot]);
    return keys;
  };
  static const Keys keys23 = keysOf(FrameIDs23), keys22 = keysOf(FrameIDs22);
  return majorVersion > 2 ? keys23 : keys22;
}

TagBytes::TagBytes(platform::BufferedReader& reader, const TagInfo& tag)
    : reader_(reader),
      majorVersion_(tag.MajorVersion),
      tagFlags_(tag.Flags),
      tagEnd_(TotalTagSize(tag)),
      end_(reader.Size()) {
  if (majorVersion_ > 3 || (tag.Flags & kUnsynchronisedTag) == 0) return;
  body_.resize(static_cast<size_t>(std::max<int64_t>(0, tagEnd_ - kTagHeaderSize)));
  reader_.Seek(kTagHeaderSize);
  reader_.ReadExact(body_.data(), body_.size());
  Resynchronise(body_);
  undone_ = true;
  tagEnd_ = end_ = kTagHeaderSize + static_cast<int64_t>(body_.size());
}

void TagBytes::Read(int64_t position, void* into, size_t count) {
  if (!undone_) {
    reader_.Seek(position);
    reader_.ReadExact(into, count);
    return;
  }
  if (position < kTagHeaderSize || position + static_cast<int64_t>(count) > end_)
    throw platform::FileError("Read past the end of the ID3v2 tag of \"" + reader_.Name() + "\"");
  std::copy_n(body_.data() + (position - kTagHeaderSize), count, static_cast<char*>(into));
}

std::string TagBytes::ReadString(int64_t position, size_t count) {
  std::string data(count, '\0');
  Read(position, data.data(), count);
  return data;
}

void WalkFrames(TagBytes& bytes, const std::function<bool(const FrameHeader& frame, int64_t dataPosition)>& visit) {
  const int64_t headerSize = FrameHeaderSize(bytes.MajorVersion());
  int64_t position = FirstFramePosition(bytes);
  const FrameSizeRule sizeRule = SizeRuleOf(bytes, position);
  while (position < bytes.TagEnd() && position < bytes.End()) {
    if (position + headerSize > bytes.End()) return;
    unsigned char header[kFrameHeaderSize];
    bytes.Read(position, header, static_cast<size_t>(headerSize));
    if (header[0] < 'A' || header[0] > 'Z') return;

    const FrameHeader frame = ParseFrameHeader(header, bytes.MajorVersion(), sizeRule);
    if (frame.dataSize > kLargestFrameSize) return;
    const int64_t dataPosition = position + headerSize;
    if (!visit(frame, dataPosition)) return;
    position = dataPosition + frame.dataSize;
  }
}

}  // namespace sonivert::id3v2
