#include "tags/id3v2_frames.h"

namespace sonivert::id3v2 {
namespace {

constexpr uint32_t kLargestFrameSize = 0x7FFFFFFF;

uint32_t BigEndian(const unsigned char* bytes, size_t count) {
  uint32_t value = 0;
  for (size_t i = 0; i < count; ++i) value = value << 8 | bytes[i];
  return value;
}

// The offset of the first frame: right after the tag header, or after the extended
// header when the tag has one. Version 2.3 gives its extended header a plain size that
// leaves out its own 4 size bytes; version 2.4 a syncsafe size that counts them. A
// file too short to hold the size gives the file's end, where the walk stops.
int64_t FirstFramePosition(platform::BufferedReader& reader, const TagInfo& tag, int64_t fileSize) {
  if (tag.MajorVersion < 3 || (tag.Flags & kExtendedHeader) == 0) return kTagHeaderSize;
  if (fileSize < kTagHeaderSize + 4) return fileSize;
  unsigned char size[4];
  reader.Seek(kTagHeaderSize);
  reader.ReadExact(size, sizeof size);
  if (tag.MajorVersion == 3) return kTagHeaderSize + 4 + BigEndian(size, 4);
  return kTagHeaderSize + SyncsafeValue(size);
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

void AppendFrameHeader(std::string& bytes, const FrameHeader& header) {
  const std::string_view id = header.id;
  const uint32_t size = header.dataSize;
  const char encoded[kFrameHeaderSize] = {
      id[0], id[1], id[2], id[3],
      static_cast<char>(size >> 24), static_cast<char>(size >> 16), static_cast<char>(size >> 8),
      static_cast<char>(size), static_cast<char>(header.statusFlags), static_cast<char>(header.formatFlags)};
  bytes.append(encoded, sizeof encoded);
}

uint64_t FrameIdKey(std::string_view id) {
  uint64_t key = id.size();
  for (char c : id) key = key << 8 | static_cast<unsigned char>(c);
  return key;
}

const std::array<uint64_t, kFrameSlotCount>& SlotIdKeys(uint8_t majorVersion) {
  using Keys = std::array<uint64_t, kFrameSlotCount>;
  const auto keysOf = [](const std::array<const char*, kFrameSlotCount>& ids) {
    Keys keys;
    for (int slot = 0; slot < kFrameSlotCount; ++slot) keys[slot] = FrameIdKey(ids[slot]);
    return keys;
  };
  static const Keys keys23 = keysOf(FrameIDs23), keys22 = keysOf(FrameIDs22);
  return majorVersion > 2 ? keys23 : keys22;
}

void WalkFrames(platform::BufferedReader& reader, const TagInfo& tag,
                const std::function<bool(const FrameHeader& frame, int64_t dataPosition)>& visit) {
  const int64_t headerSize = FrameHeaderSize(tag.MajorVersion);
  const FrameSizeRule sizeRule = tag.MajorVersion == 4 ? FrameSizeRule::Syncsafe : FrameSizeRule::Plain;
  const int64_t tagSize = TotalTagSize(tag);
  const int64_t fileSize = reader.Size();

  int64_t position = FirstFramePosition(reader, tag, fileSize);
  while (position < tagSize && position < fileSize) {
    if (position + headerSize > fileSize) return;
    unsigned char header[kFrameHeaderSize];
    reader.Seek(position);
    reader.ReadExact(header, static_cast<size_t>(headerSize));
    if (header[0] < 'A' || header[0] > 'Z') return;

    const FrameHeader frame = ParseFrameHeader(header, tag.MajorVersion, sizeRule);
    if (frame.dataSize > kLargestFrameSize) return;
    const int64_t dataPosition = position + headerSize;
    if (!visit(frame, dataPosition)) return;
    position = dataPosition + frame.dataSize;
  }
}

}  // namespace sonivert::id3v2
