#pragma once

// The Vorbis comment packet, the stream's second packet, read and built side by side.
// After its 7-byte header ID it holds 32-bit little-endian lengths, each followed by
// as many bytes: the vendor string, then the entry count, then that many entries
// "NAME=value" with values in UTF-8, as the Vorbis comment format lays them out.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ogg/ogg_packet_reader.h"
#include "ogg/ogg_records.h"
#include "platform/buffered_reader.h"

namespace sonivert::ogg {

// The name of an entry whose name is none of CommentFieldNames.
inline constexpr int kOtherName = kCommentFieldSlots;

// A string of the comment header as a save notes it: where its text lies, in bytes of
// the packet from its first byte (across pages), and what it is: the vendor string
// (name kVendor), or an entry with "=" and the index of its name in CommentFieldNames
// (kOtherName for any other name). Text without "=" is not noted.
struct CommentString {
  int Name = kVendor;
  int64_t PacketOffset = 0;
  uint32_t Length = 0;
};

// Reads the vendor string, the entry count and the entries from the packet (just
// after its seven-byte header ID) into info.CommentHeader and sets the comment's end
// in info; `notes`, when given, receives the strings a save may keep. Only the first
// 250 bytes of each string are read, the rest skipped. The reading stops where the
// packet's bytes end, whatever the count and lengths claim; the header then counts as
// not read to its end and its end stays 0.
void ReadCommentHeader(PacketReader& packet, FileInfo& info, std::vector<CommentString>* notes = nullptr);

// The seven fields that a save writes, as the editor holds them.
struct CommentFields {
  std::string Title;
  std::string Artist;
  std::string Album;
  uint16_t Track = 0;
  std::string Date;
  std::string Genre;
  std::string Comment;
};

// What a new comment packet holds: the old header ID and vendor string, and the
// entries, each a new text or an old entry kept whole.
using CommentEntry = std::variant<std::string, CommentString>;
struct CommentPacketContent {
  std::string HeaderId;
  CommentString Vendor;
  std::vector<CommentEntry> Entries;
};

// The content of the new packet for a header that read as `read` and holds the noted
// strings `old`. Each field, in the order of CommentFieldNames, keeps every old entry
// of its name whole when it took its value from them (not from the PERFORMER or
// DESCRIPTION fallback) and still holds that value after the writer's trim (the Track
// as a number); otherwise it gets one new entry of its value, trimmed, in UTF-8 (the
// Track in decimal), or none when that is empty or 0. Then every other old entry
// follows whole, in its order, except the PERFORMER or DESCRIPTION entries that a
// field took its value from.
CommentPacketContent ChooseCommentContent(const CommentFields& fields, const VorbisTag& read,
                                          const std::vector<CommentString>& old);

// The bytes of a new comment packet, without framing byte, in order: the header ID, the
// vendor string, the entry count and the entries. The old strings are read whole from
// the old packet, through a packet reader from the page at `pageOffset` (the page that
// the old packet begins), when their turn comes.
class CommentPacketBytes {
 public:
  CommentPacketBytes(const CommentPacketContent& content, platform::BufferedReader& reader, int64_t pageOffset,
                     const OggPageHeader& page);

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
  platform::BufferedReader& reader_;
  int64_t pageOffset_;
  OggPageHeader page_;  // as read: a save rebuilds the second page's table in its record
  std::optional<PacketReader> old_;
};

// The TRACKNUMBER rule: the track number of a value such as "3/12" is the text before
// the first "/" when that is decimal digits with an optional sign, in its low 16 bits;
// 0 when it is not such a number or does not fit 32 bits.
uint16_t ParseTrackNumber(std::string_view text);

}  // namespace sonivert::ogg
