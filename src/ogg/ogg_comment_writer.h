#pragma once

// Writing the comments of an Ogg stream. In an Ogg Vorbis file, where it is sound, a
// new comment packet (tags/vorbis_comment.h) takes the place of the old one on the
// second page, whose segment table and checksum are rebuilt, and every other byte of
// the file is copied as it stands. Otherwise, and in every Ogg Opus file, the header
// packets after the first are laid out on new pages, and the later pages of the stream
// are renumbered to follow them.

#include <cstddef>
#include <string>

#include "ogg/ogg_header_pages.h"
#include "ogg/ogg_records.h"
#include "tags/vorbis_comment.h"
#include "platform/buffered_reader.h"
#include "platform/file.h"

namespace sonivert::ogg {

// Refuses the file as one whose comment header cannot be rewritten (Unrewritable).
[[noreturn]] void RefuseRewrite(const std::string& fileName, const std::string& why);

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
// and no "name~" left, when the file is read-only (platform::CheckWritable) or any
// later step fails.
void RewriteWithComments(const std::string& fileName, platform::File& source, vorbis::CommentPacketBytes& packet,
                         FileInfo& info);

// What a save that renumbers pages does with one whose checksum does not match its bytes.
enum class DamagedPages {
  Kept,     // the page keeps the mismatch, so that it stays recognisably damaged
  Refused,  // the file is not written (RefuseRewrite): any checksum set would hide the damage
};

// Writes the file anew through "name~" as RewriteWithComments does, with the header
// packets after the first laid out on new pages numbered from 1, from
// `secondPageOffset` on: the new comment packet followed by the old one's bytes after
// its last entry (the framing byte of a Vorbis stream), then the later header packets
// as they stand. The bytes up to the second page are copied as they stand; every later
// page of the stream `serial` gets its sequence number moved by the change in the
// number of header pages and its checksum set anew (a damaged one as `damaged` says),
// and the pages of other streams and anything after the stream's last page are copied
// as they stand. `old` are the header pages that the file has now (HeaderPageWalk).
void RewriteWithHeaderPages(const std::string& fileName, platform::File& source, vorbis::CommentPacketBytes& packet,
                            int64_t secondPageOffset, const uint8_t (&serial)[4], const OldHeaderPages& old,
                            DamagedPages damaged);

}  // namespace sonivert::ogg
