/*
 * Turns the ten bytes that begin an ID3v2 tag into a TagInfo and back, and works out how far the
 * tag reaches. ReadHeader has to fill the record first, since TotalTagSize and HasReadableFrames
 * weigh its SizeBytes against its FileSize. LeadingTagSize makes the same calculation straight
 * from the reader, without a TagInfo, so the 2 GiB limit does not apply to it.
 */
#include "tags/id3v2_header.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/file.h"
#include "platform/outcome.h"

namespace sonivert {

using platform::BufferedReader;

int32_t TotalTagSize(const TagInfo& tag) {
  int64_t total = int64_t{id3v2::SyncsafeValue(tag.SizeBytes)} + id3v2::kTagHeaderSize;
  if (tag.Flags & id3v2::kFooter) total += id3v2::kTagHeaderSize;  // the footer repeats the header
  // A tag with no body still totals 10, so 0 can only mean that the tag does not fit. FileSize is
  // 32-bit, so a total that passes this test survives the cast.
  return total > tag.FileSize ? 0 : static_cast<int32_t>(total);
}

namespace id3v2 {

bool HasTagID(const TagInfo& tag) { return std::memcmp(tag.ID, "ID3", 3) == 0; }

bool HasReadableFrames(const TagInfo& tag) {
  return HasTagID(tag) && tag.MajorVersion >= 2 && tag.MajorVersion <= 4 && TotalTagSize(tag) != 0;
}

void ReadHeader(BufferedReader& reader, TagInfo& tag) {
  // Zeroed because a short file fills only part of it, yet the fields are copied out before the
  // refusal below.
  unsigned char header[kTagHeaderSize] = {};
  reader.Seek(0);
  const size_t count = reader.ReadUpTo(header, sizeof header);
  std::copy_n(header, 3, tag.ID);
  tag.MajorVersion = header[3];
  tag.Revision = header[4];
  tag.Flags = header[5];
  std::copy_n(header + 6, 4, tag.SizeBytes);
  // A file of 2 GiB or more does not fit the record; its tag is neither read nor written.
  if (reader.Size() > std::numeric_limits<int32_t>::max())
    platform::Refuse(reader.Name(), "is 2 GiB or more", platform::FailureReason::TooLarge);
  tag.FileSize = static_cast<int32_t>(reader.Size());
  if (count != sizeof header)
    platform::Refuse(reader.Name(), "is shorter than an ID3v2 tag header", platform::FailureReason::NotRecognised);
}

void AppendHeader(std::string& bytes, const TagInfo& tag) {
  bytes.append(tag.ID, 3);
  for (uint8_t byte : {tag.MajorVersion, tag.Revision, tag.Flags}) bytes.push_back(static_cast<char>(byte));
  bytes.append(reinterpret_cast<const char*>(tag.SizeBytes), 4);
}

int64_t LeadingTagSize(BufferedReader& reader) {
  unsigned char header[kTagHeaderSize];
  reader.Seek(0);
  if (reader.ReadUpTo(header, sizeof header) != sizeof header || std::memcmp(header, "ID3", 3) != 0) return 0;
  int64_t total = int64_t{SyncsafeValue(header + 6)} + kTagHeaderSize;
  if (header[5] & kFooter) total += kTagHeaderSize;
  return total > reader.Size() ? 0 : total;
}

uint32_t SyncsafeValue(const unsigned char bytes[4]) {
  // A sum, not a bitwise or: a byte with bit 7 set overlaps its more significant neighbour.
  return (uint32_t{bytes[0]} << 21) + (uint32_t{bytes[1]} << 14) + (uint32_t{bytes[2]} << 7) + bytes[3];
}

void PutSyncsafeValue(uint32_t value, unsigned char bytes[4]) {
  // The mask keeps bit 7 of each byte clear and drops value bits from 28 up: 257 becomes 00 00 02
  // 01, which SyncsafeValue reads as 2 * 128 + 1.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (7 * (3 - i)) & 0x7F);
}

}  // namespace id3v2
}  // namespace sonivert
