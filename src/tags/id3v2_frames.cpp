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
                const std::function<bool(const FrameHeader&)>& visit) {
  const bool shortHeaders = tag.MajorVersion == 2;
  const int64_t headerSize = shortHeaders ? 6 : kFrameHeaderSize;
  const int64_t tagSize = TotalTagSize(tag);
  const int64_t fileSize = reader.Size();

  int64_t position = FirstFramePosition(reader, tag, fileSize);
  while (position < tagSize && position < fileSize) {
    if (position + headerSize > fileSize) return;
    unsigned char header[kFrameHeaderSize];
    reader.Seek(position);
    reader.ReadExact(header, static_cast<size_t>(headerSize));
    if (header[0] < 'A' || header[0] > 'Z') return;

    FrameHeader frame;
    frame.dataPosition = position + headerSize;
    if (shortHeaders) {
      frame.id.assign(reinterpret_cast<const char*>(header), 3);
      frame.dataSize = BigEndian(header + 3, 3);
    } else {
      frame.id.assign(reinterpret_cast<const char*>(header), 4);
      if (tag.MajorVersion == 4) {
        frame.dataSize = SyncsafeValue(header + 4);
        frame.syncsafeSize = (header[4] | header[5] | header[6] | header[7]) < 0x80;
      } else {
        frame.dataSize = BigEndian(header + 4, 4);
      }
      frame.statusFlags = header[8];
      frame.formatFlags = header[9];
    }
    if (frame.dataSize > kLargestFrameSize) return;
    if (!visit(frame)) return;
    position = frame.dataPosition + frame.dataSize;
  }
}

}  // namespace sonivert::id3v2
