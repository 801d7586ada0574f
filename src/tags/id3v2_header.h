#pragma once

// The ID3v2 tag header: the 10 bytes that begin a tag ("ID3", version, revision, flags
// and a syncsafe size), read into TagInfo and written from it, and the sizes it gives.

#include <cstdint>
#include <string>

#include "platform/buffered_reader.h"
#include "tags/id3v2.h"

namespace sonivert {

// The tag's total size (header, frames, padding, footer), or 0 when it exceeds the file.
int32_t TotalTagSize(const TagInfo& tag);

namespace id3v2 {

inline constexpr int64_t kTagHeaderSize = 10;

// Header flags of the tag.
inline constexpr uint8_t kUnsynchronisedTag = 0x80;
inline constexpr uint8_t kExtendedHeader = 0x40;
inline constexpr uint8_t kFooter = 0x10;

bool HasTagID(const TagInfo& tag);
// A tag of a version from 2 to 4 that lies whole in the file: one whose frames are read.
bool HasReadableFrames(const TagInfo& tag);

// Reads the first 10 bytes of the file and its size into `tag`. A read that fails
// throws; a file shorter than a tag header (NotRecognised) or of 2 GiB or more, whose
// size does not fit FileSize and whose tag is neither read nor written (TooLarge), is
// refused with platform::FileError, the header fields filled as far as the file gives
// them.
void ReadHeader(platform::BufferedReader& reader, TagInfo& tag);
// The header bytes of `tag` in file order.
void AppendHeader(std::string& bytes, const TagInfo& tag);

// The bytes of an ID3v2 tag at the start of the file that `reader` reads, header and
// any footer included, as the tag of an MPEG file is sized; 0 when there is none or
// when it claims more than the file holds. The streams that taggers put such a tag in
// front of (Ogg, FLAC) begin after it.
int64_t LeadingTagSize(platform::BufferedReader& reader);

// The four size bytes as four 7-bit groups, most significant first. Each byte enters
// the sum whole, as the tag header's size does.
uint32_t SyncsafeValue(const unsigned char bytes[4]);
// The four size bytes of a value below 2^28.
void PutSyncsafeValue(uint32_t value, unsigned char bytes[4]);

}  // namespace id3v2
}  // namespace sonivert
