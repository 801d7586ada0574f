#pragma once

// Reading an Ogg Vorbis file: the leading ID3v2 tag is skipped, the first page gives
// the identification header, the packet that begins the second page the comment header
// (read across pages), and the last page near the end of the file the number of
// samples. Audio pages are never read.

#include <vector>

#include "ogg/ogg_packet_reader.h"
#include "ogg/ogg_records.h"
#include "tags/vorbis_comment.h"
#include "platform/buffered_reader.h"
#include "platform/outcome.h"

namespace sonivert::ogg {

// Fills a fresh FileInfo from the file that `reader` reads. The headers at the start
// share a block read, and so do the last pages at the end. Gives the refusal
// (NotRecognised) of a file without an Ogg page where the first is expected or without
// a Vorbis identification header on it. A read that fails throws platform::FileError,
// which also refuses a file of 2 GiB or more (TooLarge). A missing comment header is
// no failure: its values stay empty. `wholeComments`, when given, receives the comment strings that a save may
// keep (vorbis::ReadVorbisComment), and `headerPages` is told of every page that the
// reading of the comment header enters.
[[nodiscard]] platform::NotOfKind ReadStreamHeaders(platform::BufferedReader& reader, FileInfo& info,
                                                    std::vector<vorbis::CommentString>* wholeComments = nullptr,
                                                    PageWatcher* headerPages = nullptr);

// The header ID that begins a Vorbis comment header: the packet type 3 and "vorbis".
inline constexpr std::string_view kCommentHeaderId{"\x03vorbis", 7};

}  // namespace sonivert::ogg
