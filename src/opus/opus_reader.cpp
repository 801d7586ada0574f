#include "opus/opus_reader.h"

#include <algorithm>
#include <memory>
#include <cstring>
#include <optional>

#include "ogg/ogg_page_layout.h"
#include "platform/outcome.h"
#include "tags/id3v2_header.h"

namespace sonivert::opus {
namespace {

using ogg::OggPageHeader;

// The last page is searched for in the last 16 KiB of the file, then in twice as many
// bytes at a time up to 256 KiB, four of the largest pages: an encoder's pages of a
// second of audio at a high bit rate are larger than the first window.
constexpr int64_t kFirstGranuleWindow = 16 * 1024;
constexpr int64_t kLargestGranuleWindow = 256 * 1024;

// The length of the packet that begins the page, when it ends on the page, and whether
// it is the page's only packet.
struct FirstPacket {
  int64_t length = 0;
  bool ends = false;
  bool alone = false;
};

FirstPacket FirstPacketOf(const OggPageHeader& page) {
  FirstPacket packet;
  for (int i = 0; i < page.SegmentCount; ++i) {
    packet.length += page.SegmentTable[i];
    if (page.SegmentTable[i] < ogg::kLacingMax) {
      packet.ends = true;
      packet.alone = i + 1 == page.SegmentCount;
      break;
    }
  }
  return packet;
}

bool IsOpusHead(const OpusHeadBytes& head, const FirstPacket& packet) {
  return packet.ends && packet.length >= static_cast<int64_t>(sizeof head) &&
         std::memcmp(head.Magic, kIdentMagic.data(), sizeof head.Magic) == 0 && head.Version <= kLargestVersion &&
         head.Channels >= 1;
}

// The granule position of the stream's last page near the end of the file (from
// `streamStart` on); 0 when none is found. A larger window reads and looks at only the
// page starts before the smaller one's: those after it begin the same pages as before.
int64_t FindLastGranule(platform::BufferedReader& reader, int64_t streamStart, const uint8_t (&serial)[4]) {
  const int64_t size = reader.Size();
  int64_t searched = size;  // page starts from here on were looked at
  // The bytes from `searched` on as the reads gave them; not filled beforehand.
  std::unique_ptr<uint8_t[]> bytes;
  size_t length = 0;
  for (int64_t window = kFirstGranuleWindow;; window *= 2) {
    const int64_t start = std::max(streamStart, size - window);
    const auto front = static_cast<size_t>(searched - start);
    auto grown = std::make_unique_for_overwrite<uint8_t[]>(front + length);
    reader.Seek(start);
    size_t got = reader.ReadUpTo(grown.get(), front);
    if (got == front) {
      std::copy_n(bytes.get(), length, grown.get() + front);
      got += length;
    }
    bytes = std::move(grown);
    length = got;
    const std::span<const uint8_t> windowBytes(bytes.get(), length);
    if (const std::optional<int64_t> granule = ogg::LastGranuleIn(windowBytes, serial, std::min(front, length)))
      return *granule;
    if (start == streamStart || window >= kLargestGranuleWindow) return 0;
    searched = start;
  }
}

}  // namespace

platform::NotOfKind ReadOpusStream(platform::BufferedReader& reader, StreamRecord& record,
                                   std::vector<vorbis::CommentString>* wholeComments, ogg::PageWatcher* headerPages) {
  record.FileSize = reader.Size();
  record.LeadingTagSize = id3v2::LeadingTagSize(reader);

  reader.Seek(record.LeadingTagSize);
  reader.ReadUpTo(&record.FirstPage, sizeof record.FirstPage);
  const OggPageHeader& first = record.FirstPage;
  if (std::memcmp(first.CapturePattern, "OggS", 4) != 0)
    return platform::Refusal(reader.Name(), "has no Ogg page where its stream begins",
                             platform::FailureReason::NotRecognised);

  const FirstPacket head = FirstPacketOf(first);
  reader.Seek(ogg::PageDataOffset(record.LeadingTagSize, first));
  const bool headRead = reader.ReadUpTo(&record.Head, sizeof record.Head) == sizeof record.Head;
  if (!headRead || !IsOpusHead(record.Head, head))
    return platform::Refusal(reader.Name(), "has no Opus identification header",
                             platform::FailureReason::NotRecognised);

  // RFC 7845 puts the identification header alone on the first page and begins the
  // comment header on the second; a stream whose comment header begins on the first
  // page after it is read all the same.
  record.HeadAlone = head.alone;
  record.SecondPageOffset = ogg::PageDataEnd(record.LeadingTagSize, first);
  std::optional<ogg::PacketReader> packet;
  int64_t inFront = 0;  // bytes of the packet reader's before the comment header
  if (head.alone) {
    reader.Seek(record.SecondPageOffset);
    reader.ReadUpTo(&record.SecondPage, sizeof record.SecondPage);
    if (std::memcmp(record.SecondPage.CapturePattern, "OggS", 4) == 0 &&
        std::memcmp(record.SecondPage.SerialNumber, first.SerialNumber, 4) == 0)
      packet.emplace(reader, record.SecondPageOffset, record.SecondPage, headerPages);
  } else {
    packet.emplace(reader, record.LeadingTagSize, first);
    inFront = head.length;
    packet->Skip(static_cast<uint64_t>(inFront));
  }
  const vorbis::CommentReading reading =
      packet ? vorbis::ReadVorbisComment(*packet, kCommentHeaderId, record.Comments, wholeComments)
             : vorbis::CommentReading::NotComments;
  if (reading == vorbis::CommentReading::NotComments)
    return platform::Refusal(reader.Name(), "has no Opus comment header after its identification header",
                             platform::FailureReason::NotRecognised);
  if (reading == vorbis::CommentReading::Whole) record.CommentEndInPacket = packet->Position() - inFront;
  record.AudioOffset = std::min(packet->PageEnd(), record.FileSize);

  record.LastGranule = FindLastGranule(reader, record.LeadingTagSize, first.SerialNumber);
  return std::nullopt;
}

}  // namespace sonivert::opus
