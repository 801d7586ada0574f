#pragma once

// ID3v2 frames: the frame header read and written, its flag bits, the frame slots, the
// bytes a tag's frames are read from, and the walk over the frames of a tag. Reading
// walks the tag to fill the frame slots; the writer walks the old tag of the file it
// saves to find the frames it keeps. Both go through this one walk, so both see the
// same frames.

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
  FrameSizeRule sizeRule = FrameSizeRule::Plain;  // how the size was read
  bool syncsafeSize = true;   // false when the syncsafe rule met a size byte above 0x7F
  uint32_t sizeBytes = 0;     // the four size bytes as they stand, as one big-endian number
};

// The size of a frame header of the tag version.
int64_t FrameHeaderSize(uint8_t majorVersion);
// Decodes the first FrameHeaderSize(majorVersion) bytes of `bytes`. The size of a
// version 2.2 header is three plain bytes whatever the rule.
FrameHeader ParseFrameHeader(std::span<const unsigned char> bytes, uint8_t majorVersion, FrameSizeRule sizeRule);
// Appends a frame header as the writer writes it into a tag of `majorVersion` (3 or 4):
// the four-character ID, the data size (a plain number in version 2.3, syncsafe in
// 2.4, below 2^28), the two flag bytes.
void AppendFrameHeader(std::string& bytes, const FrameHeader& header, uint8_t majorVersion);

// Where a frame's data starts and how it is stored, from its format flags and those of
// its tag's header. Version 2.4 puts a group byte and a data-length indicator before
// the data, and unsynchronises what follows them in a frame flagged so or in every
// frame of a tag whose header says so; compressed, encrypted or undefined flags make
// the data unusable as it stands. Version 2.3 marks compression with 0x80 (its tag's
// unsynchronisation is undone in TagBytes); version 2.2 has no flags.
struct DataLayout {
  bool usable = true;
  size_t prefix = 0;
  bool unsynchronised = false;
};
DataLayout LayoutOf(uint8_t majorVersion, uint8_t tagFlags, uint8_t formatFlags);

// Undoes unsynchronisation: every byte pair FF 00 becomes FF.
void Resynchronise(std::string& bytes);

// A frame ID of three or four characters as one number, so that frames are matched
// against the slot IDs by comparing numbers: in a tag of millions of small frames this
// is the walk's most frequent step.
uint64_t FrameIdKey(std::string_view id);
// The slot IDs as FrameIdKey numbers: those of FrameIDs23 for a version above 2,
// otherwise those of FrameIDs22.
const std::array<uint64_t, kFrameSlotCount>& SlotIdKeys(uint8_t majorVersion);

// The bytes that the frames of a tag are read from. For a version 2.2 or 2.3 tag whose
// header flag says it is unsynchronised, that is the tag's body, from the end of the
// tag header to the tag's declared end, read once with every FF 00 turned into FF; the
// extended header, the frame headers and the frame data are all read from it. Any other
// tag is read from the file as it stands, piece by piece, so that frame data that is not
// needed (a picture) is never read. Positions are file offsets, or for an undone body
// offsets into the undone tag, whose header counts as its first 10 bytes.
class TagBytes {
 public:
  // `tag` describes a tag of a version from 2 to 4 that begins the file `reader` reads
  // and lies whole in it. A read that fails throws platform::FileError.
  TagBytes(platform::BufferedReader& reader, const TagInfo& tag);

  uint8_t MajorVersion() const { return majorVersion_; }
  uint8_t TagFlags() const { return tagFlags_; }
  // Where the tag ends; a frame that lies whole before it is part of the tag.
  int64_t TagEnd() const { return tagEnd_; }
  // Where the bytes end: the end of the file, or of the undone body.
  int64_t End() const { return end_; }
  // Reads `count` bytes at `position`; fails when fewer are left.
  void Read(int64_t position, void* into, size_t count);
  // The frame data at `position`, `count` bytes of it.
  std::string ReadString(int64_t position, size_t count);

 private:
  platform::BufferedReader& reader_;
  uint8_t majorVersion_;
  uint8_t tagFlags_;
  int64_t tagEnd_;
  int64_t end_;
  bool undone_ = false;
  std::string body_;  // the undone body, when there is one
};

// Walks the frames of the tag in `bytes` and calls `visit` with each frame header and
// the position of its data, in tag order; `visit` returns false to end the walk. The
// walk starts after the extended header, if any, and ends quietly where the frames
// end: at padding or a footer (a first ID byte that is not an upper-case letter), at a
// header that the bytes do not hold whole, at a declared size of 2^31 or more, or at
// the end of the tag or of the bytes. Version 2.4 sizes are read as syncsafe numbers,
// unless the frames make sense only as plain ones (some players wrote them so). A read
// that fails throws platform::FileError.
void WalkFrames(TagBytes& bytes,
                const std::function<bool(const FrameHeader& frame, int64_t dataPosition)>& visit);

}  // namespace sonivert::id3v2
