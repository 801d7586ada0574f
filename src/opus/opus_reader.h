#pragma once

// Reading an Ogg Opus file: the leading ID3v2 tag is skipped, the first page gives the
// identification header, the packet after it the comment header (read across pages),
// and the last page of the stream near the end of the file the play time. Audio pages
// are never read.

#include <vector>

#include "ogg/ogg_packet_reader.h"
#include "opus/opus_records.h"
#include "platform/buffered_reader.h"
#include "platform/outcome.h"
#include "tags/vorbis_comment.h"

namespace sonivert::opus {

// Fills a fresh StreamRecord from the file that `reader` reads. Gives the refusal
// (NotRecognised) of a file whose first packet is no identification header of a
// version from 0 to 15 with at least one channel, or is not followed by a comment
// header. A read that fails throws platform::FileError. `wholeComments`, when given,
// receives the comment strings that a save may keep (vorbis::ReadVorbisComment), and
// `headerPages` is told of every page that the reading of the comment header enters
// when that header begins the second page.
[[nodiscard]] platform::NotOfKind ReadOpusStream(platform::BufferedReader& reader, StreamRecord& record,
                                                 std::vector<vorbis::CommentString>* wholeComments = nullptr,
                                                 ogg::PageWatcher* headerPages = nullptr);

}  // namespace sonivert::opus
