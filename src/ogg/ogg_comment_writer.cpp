#include "ogg/ogg_comment_writer.h"

#include <algorithm>
#include <cstring>

#include "ogg/ogg_crc.h"
#include "ogg/ogg_utf8.h"
#include "platform/buffered_reader.h"
#include "platform/replacement_file.h"

namespace sonivert {
namespace {

constexpr int kLacingMax = 255;

void AppendEntry(std::string& packet, std::string_view text) {
  packet += LittleEndianBytes(static_cast<uint32_t>(text.size()));
  packet += text;
}

}  // namespace

bool CommentHeaderRewritable(const FileInfo& info) {
  return PageDataEnd(info.LeadingTagSize, info.FirstPage) == info.SecondPageOffset &&
         std::memcmp(info.SecondPage.CapturePattern, "OggS", 4) == 0 && info.CommentEndOffset != 0 &&
         info.CommentHeader.EntryCount >= 0;
}

std::optional<std::vector<std::string>> ReadKeptEntries(platform::BufferedReader& reader, const FileInfo& info) {
  std::vector<std::string> entries;
  try {
    for (const EntrySpan& span : info.KeptEntries) {
      // The entries noted lie on the second page, so each is at most a page's data.
      std::string text(span.Length, '\0');
      reader.Seek(span.Offset);
      reader.ReadExact(text.data(), text.size());
      entries.push_back(std::move(text));
    }
  } catch (const platform::FileError&) {
    return std::nullopt;
  }
  return entries;
}

std::string BuildCommentPacket(const FileInfo& info, const std::vector<std::string>& keptEntries) {
  const VorbisTag& tag = info.CommentHeader;
  std::vector<std::string> entries;
  for (int index = kTitle; index < kCommentFieldSlots; ++index) {
    if (tag.Values[index].empty()) continue;
    entries.push_back(std::string(CommentFieldNames[index]) + "=" + EncodeFromTagText(tag.Values[index]));
  }
  entries.insert(entries.end(), keptEntries.begin(), keptEntries.end());

  std::string packet(tag.HeaderId, sizeof tag.HeaderId);
  AppendEntry(packet, tag.Values[kVendor]);
  packet += LittleEndianBytes(static_cast<uint32_t>(entries.size()));
  for (const std::string& entry : entries) AppendEntry(packet, entry);
  return packet;
}

bool RebuildSegmentTable(FileInfo& info, size_t packetLength) {
  OggPageHeader& page = info.SecondPage;
  const int count = page.SegmentCount;
  // The comment packet is the page's first: it ends with the first lacing value below
  // 255. Without one it goes on to the next page.
  int last = 0;
  while (last < count && page.SegmentTable[last] == kLacingMax) ++last;
  if (last == count) return false;
  int64_t oldLength = 0;
  for (int i = 0; i <= last; ++i) oldLength += page.SegmentTable[i];

  // The bytes of the old packet after its last entry (normally the framing byte alone)
  // are copied after the new packet and belong to it on the page.
  const int64_t dataOffset = PageDataOffset(info.SecondPageOffset, info.SecondPage);
  const int64_t entriesLength = int64_t{info.CommentEndOffset} - dataOffset;
  if (entriesLength < 0 || entriesLength >= oldLength) return false;
  const uint64_t newLength = packetLength + static_cast<uint64_t>(oldLength - entriesLength);

  const uint64_t fullSegments = newLength / kLacingMax;
  const int following = count - 1 - last;  // lacing values of the packets after it
  if (fullSegments + 1 + following > kLacingMax) return false;

  uint8_t table[kLacingMax];
  size_t n = 0;
  for (uint64_t i = 0; i < fullSegments; ++i) table[n++] = kLacingMax;
  table[n++] = static_cast<uint8_t>(newLength % kLacingMax);
  std::copy_n(page.SegmentTable + last + 1, following, table + n);
  n += following;
  std::copy_n(table, n, page.SegmentTable);
  std::fill(page.SegmentTable + n, std::end(page.SegmentTable), 0);
  page.SegmentCount = static_cast<uint8_t>(n);
  return true;
}

void PatchSecondPageCrc(platform::File& newFile, FileInfo& info) {
  OggPageHeader& page = info.SecondPage;
  const size_t headerLength = kPageHeaderFixedSize + page.SegmentCount;
  uint32_t checksum = OggCrcUpdate(0, reinterpret_cast<const uint8_t*>(&page), headerLength);

  size_t dataLength = 0;
  for (int i = 0; i < page.SegmentCount; ++i) dataLength += page.SegmentTable[i];
  std::vector<uint8_t> data(dataLength);
  newFile.Seek(int64_t{info.SecondPageOffset} + static_cast<int64_t>(headerLength));
  newFile.ReadExact(data.data(), data.size());
  checksum = OggCrcUpdate(checksum, data.data(), data.size());

  PutLittleEndian32(page.Checksum, checksum);
  newFile.Seek(int64_t{info.SecondPageOffset} + kPageChecksumOffset);
  newFile.Write(page.Checksum, sizeof page.Checksum);
}

bool RewriteWithComments(const std::string& fileName, platform::File& source, const std::string& packet,
                         FileInfo& info) {
  try {
    // A file that cannot be made writable is not replaced either, although its folder
    // might let a new file take its place; a file that is gone fails here as well.
    platform::ClearAttributes(fileName);
    platform::ReplacementFile replacement(fileName);
    platform::File& output = replacement.Output();
    // The leading ID3v2 tag and the first page, then the second page with the new
    // packet, then everything after the old packet's last entry: its framing byte, the
    // rest of the second page and every later page.
    source.Seek(0);
    platform::CopyBytes(source, output, info.SecondPageOffset);
    output.Write(&info.SecondPage, kPageHeaderFixedSize + info.SecondPage.SegmentCount);
    output.Write(packet.data(), packet.size());
    source.Seek(info.CommentEndOffset);
    platform::CopyToEnd(source, output);
    PatchSecondPageCrc(output, info);
    source.Close();
    replacement.Commit();
    return true;
  } catch (const platform::FileError&) {
    return false;
  }
}

}  // namespace sonivert
