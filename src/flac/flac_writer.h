#pragma once

// Writing the comment block of a FLAC file. The new block takes the place of the first
// VORBIS_COMMENT block (or follows STREAMINFO where there is none), and every other
// block keeps its bytes and its order, the last-block flag going to the last block.
// Where the new blocks fill the old ones' length exactly, or leave room for the first
// PADDING block after the comment block, the range from the comment block to the end of
// that padding is written over in place; otherwise the file is rebuilt.

#include <cstdint>
#include <string>

#include "flac/flac_reader.h"
#include "platform/file.h"
#include "tags/vorbis_comment.h"

namespace sonivert::flac {

// The content of the new comment block: the codec's bytes, then the old block's bytes
// after its last entry.
struct NewComments {
  vorbis::CommentPacketBytes& packet;
  std::string tail;
  uint64_t Length() const { return packet.Length() + tail.size(); }
};

// Writes `comments` into the file that `source` (open for reading) reads and `record`
// describes, a file whose blocks parse; `source` is closed. In place, the range written
// goes through the undo journal when it ends past the file's first 4096 bytes, and a
// padding block that the new blocks leave room for keeps the rest of its length (its
// header and at least no data). A rebuilt file goes through "name~", with the PADDING
// blocks dropped and one last PADDING block of 4096 data bytes added, the audio frames
// copied as they stand. A failure throws platform::FileError, the file unchanged.
void WriteComments(const std::string& fileName, platform::File& source, platform::BufferedReader& reader,
                   const StreamRecord& record, NewComments& comments);

}  // namespace sonivert::flac
