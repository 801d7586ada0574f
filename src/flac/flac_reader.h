#pragma once

// Reading a FLAC file: the leading ID3v2 tag is skipped, the marker and STREAMINFO give
// the stream facts, the walk over the metadata blocks finds the comment block and the
// padding that a save may write into, and where the audio frames begin. The frames are
// never read.

#include <cstdint>
#include <optional>
#include <vector>

#include "flac/flac_blocks.h"
#include "platform/buffered_reader.h"
#include "platform/outcome.h"
#include "tags/vorbis_comment.h"

namespace sonivert::flac {

// The working record of one reading; Load and Save each use a fresh one.
struct StreamRecord {
  int64_t FileSize = 0;
  int64_t LeadingTagSize = 0;  // bytes of a leading ID3v2 tag, where the marker begins
  Block StreamInfoBlock;
  StreamInfo Info;
  // The first VORBIS_COMMENT block; a second one, which RFC 9639 does not allow, is
  // kept as any other block.
  std::optional<Block> Comments;
  // The first PADDING block after the comment block (after STREAMINFO without one),
  // and the header of the block right before it.
  std::optional<Block> Padding;
  int64_t BeforePadding = 0;
  // Where the audio frames begin: after the block marked last, or where a problem
  // stopped the walk.
  int64_t AudioOffset = 0;
  BlockProblem Problem = BlockProblem::None;
  // The comments of the comment block, and how far they were read: the bytes of its
  // content up to the end of its last entry.
  vorbis::VorbisTag CommentTag;
  vorbis::CommentReading CommentReading = vorbis::CommentReading::NotComments;
  int64_t CommentEnd = 0;
};

// Fills a fresh StreamRecord from the file that `reader` reads. Gives the refusal
// (NotRecognised) of a file without the marker, after any leading ID3v2 tag, followed
// by a STREAMINFO block of 34 bytes that lies whole in the file. A read that fails
// throws platform::FileError. Blocks that do not parse after it are no failure: the walk
// stops there and Problem tells why. `wholeComments`, when given, receives the comment
// strings that a save may keep (vorbis::ReadVorbisComment), at their places in the
// comment block's content.
[[nodiscard]] platform::NotOfKind ReadFlacStream(platform::BufferedReader& reader, StreamRecord& record,
                                                 std::vector<vorbis::CommentString>* wholeComments = nullptr);

}  // namespace sonivert::flac
