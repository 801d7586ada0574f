/*
 * Fills a StreamRecord in one pass over the metadata: the marker is checked, the walk notes the
 * blocks a save needs, and then STREAMINFO and the comment block are decoded from the places
 * noted. Later steps rely on what the walk left behind.
 */
#include "flac/flac_reader.h"

#include <cstring>
#include <string_view>

#include "platform/byte_source.h"
#include "platform/outcome.h"
#include "tags/id3v2_header.h"

namespace sonivert::flac {

platform::NotOfKind ReadFlacStream(platform::BufferedReader& reader, StreamRecord& record,
                                   std::vector<vorbis::CommentString>* wholeComments) {
  record.FileSize = reader.Size();
  record.LeadingTagSize = id3v2::LeadingTagSize(reader);

  char marker[kStreamMarker.size()];
  reader.Seek(record.LeadingTagSize);
  if (reader.ReadUpTo(marker, sizeof marker) != sizeof marker || std::string_view(marker, sizeof marker) != kStreamMarker)
    return platform::Refusal(reader.Name(), "has no FLAC stream marker where its stream begins",
                             platform::FailureReason::NotRecognised);

  // The walk gives the blocks in order: STREAMINFO must be the first. A padding block
  // before the comment block is not the one a save writes into.
  int count = 0;
  int64_t walked = record.LeadingTagSize + static_cast<int64_t>(kStreamMarker.size());
  record.Problem = WalkBlocks(reader, walked, [&](const Block& block) {
    if (count++ == 0) {
      record.StreamInfoBlock = block;
    } else if (block.header.type == kVorbisComment && !record.Comments) {
      record.Comments = block;
      record.Padding.reset();
    } else if (block.header.type == kPadding && !record.Padding) {
      record.Padding = block;
    }
    // Stops moving once a padding block is chosen, and moves again if a comment block discards
    // that choice. For STREAMINFO, padding, comments, picture, padding it ends at the picture's
    // header.
    if (!record.Padding) record.BeforePadding = block.offset;
    walked = block.End();
  });
  const Block& info = record.StreamInfoBlock;
  // A count of 0 means that the first block itself was broken, so there is nothing to decode.
  if (count == 0 || info.header.type != kStreamInfo || info.header.length != kStreamInfoLength)
    return platform::Refusal(reader.Name(), "has no STREAMINFO block of 34 bytes after its stream marker",
                             platform::FailureReason::NotRecognised);
  uint8_t bytes[kStreamInfoLength];
  reader.Seek(info.ContentOffset());
  reader.ReadExact(bytes, sizeof bytes);
  record.Info = DecodeStreamInfo(bytes);
  record.AudioOffset = walked;

  // CommentReading stays NotComments here, so a caller must test Comments before judging the
  // reading.
  if (!record.Comments) return std::nullopt;
  const Block& comments = *record.Comments;
  platform::FileRangeSource source(reader, comments.ContentOffset(), comments.header.length);
  // A FLAC comment block has no header ID (RFC 9639, section 8.6).
  record.CommentReading = vorbis::ReadVorbisComment(source, "", record.CommentTag, wholeComments);
  // Counted from the start of the block's content, not of the file.
  record.CommentEnd = source.Position();
  return std::nullopt;
}

}  // namespace sonivert::flac
