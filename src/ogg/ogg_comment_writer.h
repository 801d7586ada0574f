#pragma once

// Writing the comments of an Ogg Vorbis file: a new comment packet (built by
// ogg/vorbis_comment.h) takes the place of the old one on the second page, whose
// segment table and checksum are rebuilt; every other byte of the file is copied as it
// stands, so no other page changes.

#include <cstddef>
#include <string>

#include "ogg/ogg_records.h"
#include "platform/file.h"

namespace sonivert::ogg {

// True when the first page ends, by its own segment table, where the second page is
// taken to begin (right after the identification packet), and the second page is an
// Ogg page that begins with a comment header which was read to its end with an entry
// count that is not negative.
bool CommentHeaderRewritable(const FileInfo& info);

// Replaces the segment count and table of info.SecondPage for a new comment packet of
// `packetLength` bytes, keeping the lacing values of the packets after it. False, with
// the page unchanged, when the new packet cannot take the old one's place: the old one
// does not end on this page, the entries read do not end inside it, or the new table
// would need more than 255 values.
bool RebuildSegmentTable(FileInfo& info, size_t packetLength);

// Writes the file anew through "name~" with the new packet on the second page and puts
// it in the file's place; `source` is the file, open for reading (the one whose headers
// filled `info`), and is closed. Throws platform::FileError, with the file unchanged
// and no "name~" left, when the file cannot be given owner write (the POSIX form of
// clearing its attributes) or any later step fails.
void RewriteWithComments(const std::string& fileName, platform::File& source, const std::string& packet,
                         FileInfo& info);

}  // namespace sonivert::ogg
