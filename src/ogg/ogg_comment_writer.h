#pragma once

// Writing the comments of an Ogg Vorbis file: a new comment packet takes the place of
// the old one on the second page, whose segment table and checksum are rebuilt; every
// other byte of the file is copied as it stands, so no other page changes.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ogg/ogg_records.h"
#include "platform/buffered_reader.h"
#include "platform/file.h"

namespace sonivert {

// True when the first page ends, by its own segment table, where the second page is
// taken to begin (right after the identification packet), and the second page is an
// Ogg page that begins with a comment header which was read to its end with an entry
// count that is not negative.
bool CommentHeaderRewritable(const FileInfo& info);

// The whole texts of the entries noted in info.KeptEntries, in their order, read
// through the reader of the file whose headers filled `info`; nothing when the file
// cannot be read.
std::optional<std::vector<std::string>> ReadKeptEntries(platform::BufferedReader& reader, const FileInfo& info);

// The new comment packet, without framing byte: the header ID, the vendor string
// Values[0], then an entry for each non-empty value of Values[1] to Values[9] in the
// order of CommentFieldNames (the value converted to UTF-8), then the kept entries as
// they are, all of them counted.
std::string BuildCommentPacket(const FileInfo& info, const std::vector<std::string>& keptEntries);

// Replaces the segment count and table of info.SecondPage for a new comment packet of
// `packetLength` bytes, keeping the lacing values of the packets after it. False, with
// the page unchanged, when the new packet cannot take the old one's place: the old one
// does not end on this page, the entries read do not end inside it, or the new table
// would need more than 255 values.
bool RebuildSegmentTable(FileInfo& info, size_t packetLength);

// Computes the checksum of the rebuilt second page from the new file and writes it
// there (and into info.SecondPage). The page's checksum field must be 0.
void PatchSecondPageCrc(platform::File& newFile, FileInfo& info);

// Writes the file anew through "name~" with the new packet on the second page and puts
// it in the file's place; `source` is the file, open for reading (the one whose headers
// filled `info`), and is closed. False, with the file unchanged and no "name~" left,
// when the file cannot be given owner write (the POSIX form of clearing its attributes)
// or any later step fails.
bool RewriteWithComments(const std::string& fileName, platform::File& source, const std::string& packet,
                         FileInfo& info);

}  // namespace sonivert
