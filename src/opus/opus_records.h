#pragma once

// The byte layouts of an Ogg Opus file as the reader and the comment writer see them
// (RFC 7845), and the working record of one reading. Numbers are little-endian.

#include <cstdint>
#include <string_view>

#include "ogg/ogg_records.h"
#include "tags/vorbis_comment.h"

namespace sonivert::opus {

// The identification header, the first packet of the stream (RFC 7845, section 5.1):
// its fixed 19 bytes. A channel mapping table follows for mapping families other than 0.
struct OpusHeadBytes {
  char Magic[8] = {};  // "OpusHead"
  uint8_t Version = 0;
  uint8_t Channels = 0;
  uint8_t PreSkip[2] = {};          // samples at 48 kHz
  uint8_t InputSampleRate[4] = {};  // Hz, as the encoder was given it
  uint8_t OutputGain[2] = {};
  uint8_t MappingFamily = 0;
};
static_assert(sizeof(OpusHeadBytes) == 19);

inline constexpr std::string_view kIdentMagic = "OpusHead";
// The header ID that begins the comment header (RFC 7845, section 5.2).
inline constexpr std::string_view kCommentHeaderId = "OpusTags";
// The versions that a reader of version 0 takes: the upper four bits are the major
// version, which it must refuse when they are not 0 (RFC 7845, section 5.1).
inline constexpr uint8_t kLargestVersion = 15;
// An Opus stream is played at 48 kHz, whatever rate its input had; granule positions
// count samples at that rate (RFC 7845, section 4).
inline constexpr int kPlaybackRate = 48000;

// The working record of one reading; Load and Save each use a fresh one.
struct StreamRecord {
  int64_t FileSize = 0;
  int64_t LeadingTagSize = 0;  // bytes of a leading ID3v2 tag, where the first page begins
  ogg::OggPageHeader FirstPage;
  OpusHeadBytes Head;
  // Whether the identification packet ends its page, as RFC 7845 has it: the comment
  // header then begins the second page.
  bool HeadAlone = false;
  int64_t SecondPageOffset = 0;
  ogg::OggPageHeader SecondPage;
  vorbis::VorbisTag Comments;
  // Just after the last comment entry, in bytes of the comment packet; 0 when the
  // comment header was not read to its end.
  int64_t CommentEndInPacket = 0;
  // Where the audio pages begin: the end of the page on which the comment reading ended.
  int64_t AudioOffset = 0;
  int64_t LastGranule = 0;  // of the stream's last page; 0 when none was found
};

}  // namespace sonivert::opus
