#pragma once

// ID3v2 frames: the frame header read and written, its flag bits, the frame slots, and
// the walk over the frames of a tag. Reading walks the tag to fill the frame slots; the
// writer walks the old tag of the file it saves to keep the frames it does not manage.
// Both go through this one walk, so both see the same frames.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/buffered_reader.h"
#include "tags/id3v2.h"
#include "tags/id3v2_header.h"

namespace sonivert::id3v2 {

// The header of a version 2.3 or 2.4 frame; a version 2.2 header has 6 bytes.
inline constexpr int64_t kFrameHeaderSize = 10;
inline constexpr int64_t kFrameHeaderSize22 = 6;

// Frame status flags (header byte 8), as "ID3v2.4.0 structure", section 4.1.1, names
// them; version 2.3 keeps each one bit higher.
inline constexpr uint8_t kTagAlterPreservation = 0x40;
inline constexpr uint8_t kFileAlterPreservation = 0x20;
inline constexpr uint8_t kReadOnlyFrame = 0x10;
inline constexpr uint8_t kTagAlterPreservation23 = 0x80;
inline constexpr uint8_t kFileAlterPreservation23 = 0x40;
inline constexpr uint8_t kReadOnlyFrame23 = 0x20;

// Frame format flags (header byte 9) of version 2.4.
inline constexpr uint8_t kGroupedFrame = 0x40;
inline constexpr uint8_t kCompressedFrame = 0x08;
inline constexpr uint8_t kEncryptedFrame = 0x04;
inline constexpr uint8_t kUnsynchronisedFrame = 0x02;
inline constexpr uint8_t kDataLengthIndicator = 0x01;
inline constexpr uint8_t kUndefinedFormatFlags24 = 0x80 | 0x20 | 0x10;
// The frame format flag of version 2.3 that matters here: compression.
inline constexpr uint8_t kCompressedFrame23 = 0x80;

// The frame slots by field, as indexes of TagInfo::Frames (slot n is index n - 1).
// Slots 13 to 16 stand in for an empty title, artist, album or year on reading.
enum FrameSlot {
  kTitle, kArtist, kAlbum, kTrack, kYear, kGenre, kComment, kComposer, kEncoder,
  kCopyright, kLanguage, kLink, kYearFallback, kArtistFallback, kTitleFallback,
  kAlbumFallback, kOrigArtist, kEditorMark,
};

// How the four size bytes of a frame header are read: version 2.4 declares them
// syncsafe, version 2.3 a plain 32-bit number. The caller chooses, since some writers
// give version 2.4 frames plain sizes.
enum class FrameSizeRule { Syncsafe, Plain };

struct FrameHeader {
  std::string id;             // four characters; three in version 2.2
  uint32_t dataSize = 0;      // declared size of the frame's data
  uint8_t statusFlags = 0;    // header byte 8; 0 in version 2.2
  uint8_t formatFlags = 0;    // header byte 9; 0 in version 2.2
  bool syncsafeSize = true;   // false when the syncsafe rule met a size byte above 0x7F
};

// The size of a frame header of the tag version.
int64_t FrameHeaderSize(uint8_t majorVersion);
// Decodes the first FrameHeaderSize(majorVersion) bytes of `bytes`. The size of a
// version 2.2 header is three plain bytes whatever the rule.
FrameHeader ParseFrameHeader(std::span<const unsigned char> bytes, uint8_t majorVersion, FrameSizeRule sizeRule);
// Appends a frame header as the writer writes it, in the version 2.3 layout: the
// four-character ID, the data size as a plain number, the two flag bytes.
void AppendFrameHeader(std::string& bytes, const FrameHeader& header);

// A frame ID of three or four characters as one number, so that frames are matched
// against the slot IDs by comparing numbers: in a tag of millions of small frames this
// is the walk's most frequent step.
uint64_t FrameIdKey(std::string_view id);
// The slot IDs as FrameIdKey numbers: those of FrameIDs23 for a version above 2,
// otherwise those of FrameIDs22.
const std::array<uint64_t, kFrameSlotCount>& SlotIdKeys(uint8_t majorVersion);

// Walks the frames of the tag that `tag` describes (versions 2.2, 2.3 and 2.4) in the
// file that `reader` reads, which the tag begins, and calls `visit` with each frame
// header and the file offset of its data, in file order; `visit` returns false to end
// the walk. Version 2.4 sizes are read by the syncsafe rule. The walk starts after the
// extended header, if any, and ends quietly where the frames end: at padding or a
// footer (a first ID byte that is not an upper-case letter), at a header that the file
// does not hold whole, at a declared size of 2^31 or more, or at the end of the tag or
// the file. A read that fails throws platform::FileError.
void WalkFrames(platform::BufferedReader& reader, const TagInfo& tag,
                const std::function<bool(const FrameHeader& frame, int64_t dataPosition)>& visit);

}  // namespace sonivert::id3v2
