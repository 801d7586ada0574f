#pragma once

// The byte layouts of an Ogg Vorbis file as the reader and the comment writer see
// them, and the working record of one reading. Numbers in Ogg pages
// and Vorbis headers are little-endian (ogg/little_endian.h).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "tags/vorbis_comment.h"

namespace sonivert::ogg {

// The first 282 bytes of an Ogg page: the 27 fixed bytes and room for the largest
// segment table. Bytes past the page's own segment table are page data.
struct OggPageHeader {
  char CapturePattern[4] = {};  // "OggS"
  uint8_t Version = 0;
  uint8_t HeaderType = 0;
  uint8_t GranulePosition[8] = {};
  uint8_t SerialNumber[4] = {};
  uint8_t SequenceNumber[4] = {};
  uint8_t Checksum[4] = {};
  uint8_t SegmentCount = 0;
  uint8_t SegmentTable[255] = {};  // one lacing value per segment
};
static_assert(sizeof(OggPageHeader) == 282);

inline constexpr int kPageHeaderFixedSize = 27;
// The largest lacing value; a segment of it goes on in the next one.
inline constexpr uint8_t kLacingMax = 255;
inline constexpr int kPageSequenceOffset = 18;
inline constexpr int kPageChecksumOffset = 22;

// Bits of OggPageHeader::HeaderType.
inline constexpr uint8_t kContinuedPacket = 0x01;  // the first segment goes on with a packet of the page before
inline constexpr uint8_t kLastPageOfStream = 0x04;

// Where the data of the page at `pageOffset` begins, and where it ends by its table.
inline int64_t PageDataOffset(int64_t pageOffset, const OggPageHeader& page) {
  return pageOffset + kPageHeaderFixedSize + page.SegmentCount;
}

// The length of the page's data: the sum of its lacing values.
inline int64_t PageDataLength(const OggPageHeader& page) {
  int64_t length = 0;
  for (int i = 0; i < page.SegmentCount; ++i) length += page.SegmentTable[i];
  return length;
}

inline int64_t PageDataEnd(int64_t pageOffset, const OggPageHeader& page) {
  return PageDataOffset(pageOffset, page) + PageDataLength(page);
}

// The Vorbis identification header, the first packet of the stream.
struct VorbisIdentHeader {
  uint8_t PacketType = 0;  // 1
  char Signature[6] = {};  // "vorbis"
  uint8_t VorbisVersion[4] = {};
  uint8_t Channels = 0;
  uint8_t SampleRate[4] = {};
  uint8_t BitRateMaximum[4] = {};
  uint8_t BitRateNominal[4] = {};  // bit/s, signed
  uint8_t BitRateMinimum[4] = {};
  uint8_t BlockSizes = 0;
  uint8_t FramingFlag = 0;
};
static_assert(sizeof(VorbisIdentHeader) == 30);

// The working record of one reading; Load and Save each use a fresh one.
struct FileInfo {
  OggPageHeader FirstPage;
  OggPageHeader SecondPage;
  VorbisIdentHeader IdentHeader;
  vorbis::VorbisTag CommentHeader;
  int32_t FileSize = 0;
  int64_t SampleCount = 0;       // the last page's granule position
  int32_t LeadingTagSize = 0;    // bytes of a leading ID3v2 tag
  int32_t SecondPageOffset = 0;
  // Just after the last comment entry, where the framing byte stands: as a file
  // position, and in bytes of the comment packet, which may cross pages. Both 0 when
  // the comment header was not read to its end.
  int32_t CommentEndOffset = 0;
  int64_t CommentEndInPacket = 0;
};

}  // namespace sonivert::ogg
