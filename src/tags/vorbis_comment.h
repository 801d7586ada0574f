#pragma once

// The Vorbis comment codec: a comment block read and built side by side, over bytes
// from any source, whatever carries it (an Ogg packet spread over pages, a block of
// another container). After a header ID that the container gives (the byte 3 and
// "vorbis" in an Ogg Vorbis stream), the block holds 32-bit little-endian lengths, each
// followed by as many bytes: the vendor string, then the entry count, then that many
// entries "NAME=value" with values in UTF-8, as the Vorbis comment format lays them out.
// What follows the last entry (the framing bit of a Vorbis stream, the extra data of
// another) is the container's: a save carries it over as it stands.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/byte_source.h"
#include "tags/vorbis_fields.h"

namespace sonivert::vorbis {

// The comment block as read.
struct VorbisTag {
  std::string HeaderId;  // as many bytes as the container's header ID has, as read
  int32_t EntryCount = 0;
  // Indexed by the names' indexes (CommentFieldNames): the vendor string, then the
  // value of each name, decoded to tag text from the entry's first 250 bytes.
  std::array<std::string, kCommentFieldSlots> Values;
  // The same indexes: the whole value of each name as Unicode text, stripped of U+0000
  // to U+0020 at both ends (none for the vendor string, which is never decoded).
  std::array<platform::UnicodeText, kCommentFieldSlots> Texts;
};

// A string of the comment block as a save notes it: where its text lies, in bytes of
// the block from its first byte (the header ID's), and what it is: the vendor string
// (name kVendor), or an entry with "=" and the index of its name in CommentFieldNames
// (kOtherName for any other name). Text without "=" is not noted.
struct CommentString {
  int Name = kVendor;
  int64_t Offset = 0;
  uint32_t Length = 0;
};

enum class CommentReading {
  NotComments,  // the block does not begin with the header ID
  CutShort,     // its bytes end before its last entry
  Whole,        // read to the end of its last entry
};

// Reads a comment block from the start of `source`: the header ID, which must be
// `headerId`, then the vendor string, the entry count and the entries, into `tag`;
// `notes`, when given, receives the strings a save may keep. The entries of known names
// are read whole; of every other string only the first 250 bytes are read, the rest is
// stepped over (a cover picture costs no reading). The reading stops where the bytes
// end, whatever the count and lengths claim. After a Whole reading, `source` stands
// just after the last entry.
CommentReading ReadVorbisComment(platform::ByteSource& source, std::string_view headerId, VorbisTag& tag,
                                 std::vector<CommentString>* notes = nullptr);

// The fields as the reading `tag` gives them: each row's member holds the whole text and
// the view of its entry, or those of its fallback entry where its own reads empty, the
// Track by the TRACKNUMBER rule.
void FieldsFromComments(const VorbisTag& tag, VorbisCommentFields& fields);

// What a new comment block holds: the old header ID and vendor string, and the entries,
// each a new text or an old entry kept whole.
using CommentEntry = std::variant<std::string, CommentString>;
struct CommentPacketContent {
  std::string HeaderId;
  CommentString Vendor;
  std::vector<CommentEntry> Entries;
};

// The content of the new block for one that read as `read` and holds the noted strings
// `old`. Each field, in the order of the rows, that still holds the value it was read
// with after the writer's trim (the Track as a number) keeps every old entry of its
// name whole and gets no new one; one that changed gets one new entry of its whole
// text, trimmed, in UTF-8 (the Track in decimal), or none when that is empty or 0.
// Then every other old entry follows whole, in its order, except the fallback entries
// that a changed field took its value from: an unchanged field read from its fallback
// keeps them.
CommentPacketContent ChooseCommentContent(const VorbisCommentFields& fields, const VorbisTag& read,
                                          const std::vector<CommentString>& old);

// A source of the old block's bytes from its first byte on, made anew each time it is
// asked for.
using OldBlockSource = std::function<std::unique_ptr<platform::ByteSource>()>;

// The bytes of a new comment block, without what follows its last entry, in order: the
// header ID, the vendor string, the entry count and the entries. The old strings are
// read whole from the old block when their turn comes.
class CommentPacketBytes {
 public:
  // `fileName` names the file the old block is in, for the message of a failure.
  CommentPacketBytes(const CommentPacketContent& content, OldBlockSource oldBlock, std::string fileName);

  uint64_t Length() const { return length_; }
  // Copies the next `count` bytes into `out`; throws platform::FileError when an old
  // string can no longer be read whole.
  void Read(char* out, size_t count);

 private:
  // New bytes, or the old string at `oldOffset` when that is not negative.
  struct Piece {
    std::string bytes;
    int64_t oldOffset = -1;
    uint32_t oldLength = 0;
    uint64_t Length() const { return oldOffset < 0 ? bytes.size() : oldLength; }
  };
  void ReadOld(const Piece& piece, uint64_t from, char* out, size_t count);

  std::vector<Piece> pieces_;
  uint64_t length_ = 0;
  size_t piece_ = 0;       // the piece the next byte comes from
  uint64_t inPiece_ = 0;   // and its place in it
  OldBlockSource oldBlock_;
  std::string fileName_;
  std::unique_ptr<platform::ByteSource> old_;
};

}  // namespace sonivert::vorbis
