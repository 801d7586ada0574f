#pragma once

// The Vorbis comment packet, the stream's second packet, read and built side by side.
// After its 7-byte header ID it holds 32-bit little-endian lengths, each followed by
// as many bytes: the vendor string, then the entry count, then that many entries
// "NAME=value" with values in UTF-8 (Vorbis I specification, section 5).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ogg/ogg_records.h"
#include "platform/buffered_reader.h"

namespace sonivert::ogg {

// Reads the vendor string, the entry count and the entries from the file's position
// (just after the comment header's first seven bytes) into info.CommentHeader, notes
// the unmanaged entries on the second page in info.KeptEntries, and sets
// info.CommentEndOffset. Only the first 250 bytes of each string are read. The reading
// stops at the end of the file, whatever the count and lengths claim; the header then
// counts as not read to its end and CommentEndOffset stays 0.
void ReadCommentHeader(platform::BufferedReader& reader, FileInfo& info);

// The whole texts of the entries noted in info.KeptEntries, in their order, read
// through the reader of the file whose headers filled `info`; nothing when the file
// cannot be read.
std::optional<std::vector<std::string>> ReadKeptEntries(platform::BufferedReader& reader, const FileInfo& info);

// The new comment packet, without framing byte: the header ID, the vendor string
// Values[0], then an entry for each non-empty value of Values[1] to Values[9] in the
// order of CommentFieldNames (the value converted to UTF-8), then the kept entries as
// they are, all of them counted.
std::string BuildCommentPacket(const FileInfo& info, const std::vector<std::string>& keptEntries);

// The TRACKNUMBER rule: the track number of a value such as "3/12" is the text before
// the first "/" when that is decimal digits with an optional sign, in its low 16 bits;
// 0 when it is not such a number or does not fit 32 bits.
uint16_t ParseTrackNumber(std::string_view text);

}  // namespace sonivert::ogg
