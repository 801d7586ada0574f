#pragma once

// Reading an Ogg Vorbis file: the leading ID3v2 tag is skipped, the first page gives
// the identification header, the start of the second page the comment header, and the
// last page near the end of the file the number of samples. Audio pages are never read.

#include <cstdint>
#include <string>
#include <string_view>

#include "ogg/ogg_records.h"
#include "platform/buffered_reader.h"

namespace sonivert {

// Fills a fresh FileInfo from the named file. False when the file is 2 GiB or more,
// has no Ogg page where the first is expected, no Vorbis identification header on it,
// or a read fails. A missing comment header is no failure: its values stay empty.
// Raises platform::FileOpenError when the file cannot be opened for reading.
bool ReadStreamHeaders(const std::string& fileName, FileInfo& info);
// The same from a file that is open already. The headers at the start share a block
// read, and so do the last pages at the end.
bool ReadStreamHeaders(platform::BufferedReader& reader, FileInfo& info);

// The bytes of an ID3v2 tag at the start of the file, header and any footer included;
// 0 when there is none or when it claims more than the file holds.
int32_t LeadingID3v2Size(platform::BufferedReader& reader);

// Reads the vendor string, the entry count and the entries from the file's position
// (just after the comment header's first seven bytes) into info.CommentHeader, and
// sets info.CommentEndOffset. Only the first 250 bytes of each string are read. The
// reading stops at the end of the file, whatever the count and lengths claim; the
// header then counts as not read to its end and CommentEndOffset stays 0.
void ReadCommentHeader(platform::BufferedReader& reader, FileInfo& info);

// The index in CommentFieldNames of an entry name, or kVendor for any other name.
int CommentFieldIndex(std::string_view name);

// Takes one trimmed string of the comment header: an entry NAME=value sets the value
// of a known name (a later entry of the same name wins); a text without "=" becomes
// the vendor string while that is still empty.
void AssignCommentEntry(std::string_view text, VorbisTag& tag);

// True for an entry (a text with "=") whose name is none of CommentFieldNames.
bool IsUnmanagedEntry(std::string_view text);

// The low 32 bits of the granule position of the last page that begins within the
// last 12,060 bytes of the file; 0 when there is none.
int32_t FindLastGranule(platform::BufferedReader& reader);

// The TRACKNUMBER rule: the track number of a value such as "3/12" is the text before
// the first "/" when that is decimal digits with an optional sign, in its low 16 bits;
// 0 when it is not such a number or does not fit 32 bits.
uint16_t ParseTrackNumber(std::string_view text);

}  // namespace sonivert
