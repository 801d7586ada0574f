#include "ogg/ogg_comment_writer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ogg/little_endian.h"
#include "ogg/ogg_crc.h"
#include "platform/replacement_file.h"

namespace sonivert::ogg {
namespace {

constexpr int kLacingMax = 255;

// Computes the checksum of the rebuilt second page from the new file and writes it
// there (and into info.SecondPage). The page's checksum field must be 0.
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

}  // namespace

bool CommentHeaderRewritable(const FileInfo& info) {
  return PageDataEnd(info.LeadingTagSize, info.FirstPage) == info.SecondPageOffset &&
         std::memcmp(info.SecondPage.CapturePattern, "OggS", 4) == 0 && info.CommentEndOffset != 0 &&
         info.CommentHeader.EntryCount >= 0;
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

void RewriteWithComments(const std::string& fileName, platform::File& source, const std::string& packet,
                         FileInfo& info) {
  platform::ClearAttributesBeforeSave(fileName, platform::UnclearedAttributes::Refuse);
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
}

}  // namespace sonivert::ogg
