#include "ogg/ogg_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "ogg/little_endian.h"
#include "ogg/ogg_page_layout.h"
#include "platform/outcome.h"
#include "tags/id3v2_header.h"

namespace sonivert::ogg {
namespace {

constexpr int64_t kLargestFileSize = std::numeric_limits<int32_t>::max();

// Granule search: up to 50 windows of 251 bytes, each 241 bytes further back.
constexpr int kGranuleWindows = 50;
constexpr int kGranuleWindowStep = 241;
constexpr int kGranuleWindowSize = 251;

// A comment header on pages of a few KB (a tagger's pages, with a cover picture) is
// read in blocks of this size: every block of its bytes holds page headers, so all of
// them are read in any case.
constexpr size_t kSmallPagesBlock = 64 * 1024;

// Whether the packet that begins the page goes on to the next page: the page ends none.
bool FirstPacketGoesOn(const OggPageHeader& page) {
  return page.SegmentCount > 0 &&
         std::all_of(page.SegmentTable, page.SegmentTable + page.SegmentCount, [](uint8_t value) { return value == kLacingMax; });
}

// The granule position of the last page that begins within the last 12,060 bytes of
// the file, a signed 64-bit number as the Ogg format (RFC 3533) has it; 0 when there is
// none. The search looks at windows of 251 bytes from the end backwards, at steps of 241
// (each reaching 10 bytes past the start of the one read before it, the first ending at
// the end of the file, the last held at offset 0 in a short file), and at each page start
// from a window's offset 241 down to 0 whose pattern the file holds whole; the match
// nearest the end wins. Together those are the page starts from `last` down to `first`,
// which are searched in that order here, in one read of the bytes they lie in.
int64_t FindLastGranule(platform::BufferedReader& reader) {
  const int64_t size = reader.Size();
  const int64_t overlap = kGranuleWindowSize - kGranuleWindowStep;
  const int64_t first = std::max<int64_t>(0, size - int64_t{kGranuleWindowStep} * kGranuleWindows - overlap);
  const int64_t last = std::min(size - 4, std::max<int64_t>(0, size - kGranuleWindowSize) + kGranuleWindowStep);
  if (last < first) return 0;
  // Not filled beforehand: only the bytes that the read gives are looked at.
  const auto buffer = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(size - first));
  reader.Seek(first);
  const std::string_view bytes(buffer.get(), reader.ReadUpTo(buffer.get(), static_cast<size_t>(size - first)));
  const std::vector<size_t> starts = CapturePatternsIn(bytes, static_cast<size_t>(last - first) + 1);
  if (starts.empty()) return 0;
  const size_t found = starts.back();
  // The page header as far as the file holds it; what it cuts off reads as zeros.
  OggPageHeader page;
  const size_t held = std::min(sizeof page, bytes.size() - found);
  std::memcpy(&page, bytes.data() + found, held);
  return static_cast<int64_t>(platform::GetLittleEndian(page.GranulePosition));
}

}  // namespace

platform::NotOfKind ReadStreamHeaders(platform::BufferedReader& reader, FileInfo& info,
                                      std::vector<vorbis::CommentString>* wholeComments, PageWatcher* headerPages) {
  const int64_t size = reader.Size();
  if (size > kLargestFileSize) platform::Refuse(reader.Name(), "is 2 GiB or more", platform::FailureReason::TooLarge);
  info.FileSize = static_cast<int32_t>(size);
  // Below 2 GiB, as the file is.
  info.LeadingTagSize = static_cast<int32_t>(id3v2::LeadingTagSize(reader));

  reader.Seek(info.LeadingTagSize);
  reader.ReadUpTo(&info.FirstPage, sizeof info.FirstPage);
  if (std::memcmp(info.FirstPage.CapturePattern, "OggS", 4) != 0)
    return platform::Refusal(reader.Name(), "has no Ogg page where its stream begins",
                             platform::FailureReason::NotRecognised);

  const int64_t identOffset = PageDataOffset(info.LeadingTagSize, info.FirstPage);
  reader.Seek(identOffset);
  reader.ReadUpTo(&info.IdentHeader, sizeof info.IdentHeader);
  if (info.IdentHeader.PacketType != 1 || std::memcmp(info.IdentHeader.Signature, "vorbis", 6) != 0)
    return platform::Refusal(reader.Name(), "has no Vorbis identification header",
                             platform::FailureReason::NotRecognised);

  // The second page is taken to begin right after the 30-byte identification packet;
  // when the file ends before that, at the end of the file.
  info.SecondPageOffset = static_cast<int32_t>(std::min<int64_t>(identOffset + sizeof info.IdentHeader, size));
  reader.Seek(info.SecondPageOffset);
  reader.ReadUpTo(&info.SecondPage, sizeof info.SecondPage);

  // A comment header that goes on past a second page no larger than a block is read in
  // larger blocks; pages larger than a block keep the blocks small, so that skipping a
  // long entry on them reads little more than their headers.
  if (FirstPacketGoesOn(info.SecondPage) &&
      PageDataEnd(0, info.SecondPage) <= static_cast<int64_t>(platform::BufferedReader::kBlockSize))
    reader.GrowBlocks(kSmallPagesBlock);

  PacketReader packet(reader, info.SecondPageOffset, info.SecondPage, headerPages);
  if (vorbis::ReadVorbisComment(packet, kCommentHeaderId, info.CommentHeader, wholeComments) ==
      vorbis::CommentReading::Whole) {
    info.CommentEndOffset = static_cast<int32_t>(packet.FilePosition());
    info.CommentEndInPacket = packet.Position();
  }

  info.SampleCount = FindLastGranule(reader);
  return std::nullopt;
}

}  // namespace sonivert::ogg
