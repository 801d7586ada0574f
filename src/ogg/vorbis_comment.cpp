#include "ogg/vorbis_comment.h"

#include <algorithm>
#include <array>
#include <optional>

#include "ogg/little_endian.h"
#include "ogg/ogg_utf8.h"
#include "platform/text.h"

namespace sonivert::ogg {
namespace {

constexpr size_t kCommentReadLimit = 250;  // bytes read of each comment string

// The name of an entry NAME=value as the reading compares it (upper-cased a to z): its
// index in CommentFieldNames, or kOtherName; nothing for a text without "=".
std::optional<int> EntryName(std::string_view text) {
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string name = platform::UpperCaseAscii(text.substr(0, equals));
  for (int index = kTitle; index < kCommentFieldSlots; ++index)
    if (name == CommentFieldNames[index]) return index;
  return kOtherName;
}

// Takes one trimmed string of the comment header, whose EntryName is `name` (none for
// the vendor string): an entry NAME=value sets the value of a known name (a later entry
// of the same name wins); the vendor string, and after it an entry without "=" while the
// vendor string is still empty, becomes the vendor string.
void AssignCommentEntry(std::string_view text, std::optional<int> name, VorbisTag& tag) {
  if (!name) {
    if (tag.Values[kVendor].empty()) tag.Values[kVendor] = text;
  } else if (*name != kOtherName) {
    tag.Values[*name] = DecodeToTagText(platform::TrimBytes(text.substr(text.find('=') + 1)));
  }
}

}  // namespace

void ReadCommentHeader(PacketReader& packet, FileInfo& info, std::vector<CommentString>* notes) {
  VorbisTag& tag = info.CommentHeader;
  // Pass 0 reads the vendor string and the entry count, passes 1 to EntryCount the
  // entries; a negative count ends the reading after the vendor string.
  int64_t pass = 0;
  do {
    uint32_t length;
    if (!ReadLittleEndian32(packet, length)) return;
    // The string's first 250 bytes, trimmed; the zero bytes that would fill a shorter
    // string up to 250 go with the trimming anyway.
    char buffer[kCommentReadLimit];
    const size_t wanted = std::min<size_t>(length, kCommentReadLimit);
    const size_t got = packet.ReadUpTo(buffer, wanted);
    const std::string_view text = platform::TrimBytes(std::string_view(buffer, got));
    // The vendor string is never an entry, whatever it holds: a save keeps it as it
    // stands, so a field read from it could never be changed.
    const std::optional<int> name = pass == 0 ? std::nullopt : EntryName(text);
    AssignCommentEntry(text, name, tag);
    if (got < wanted || !packet.Skip(length - got)) return;
    const std::optional<int> noted = pass == 0 ? kVendor : name;
    if (notes && noted) notes->push_back({*noted, packet.PacketPosition() - int64_t{length}, length});
    if (pass == 0) {
      uint32_t count;
      if (!ReadLittleEndian32(packet, count)) return;
      tag.EntryCount = static_cast<int32_t>(count);
    }
    ++pass;
  } while (pass <= tag.EntryCount);
  info.CommentEndOffset = static_cast<int32_t>(packet.FilePosition());
  info.CommentEndInPacket = packet.PacketPosition();
}

CommentPacketContent ChooseCommentContent(const CommentFields& fields, const VorbisTag& read,
                                          const std::vector<CommentString>& old) {
  std::array<std::string, kCommentFieldSlots> written;
  written[kTitle] = platform::TrimBytes(fields.Title);
  written[kArtist] = platform::TrimBytes(fields.Artist);
  written[kAlbum] = platform::TrimBytes(fields.Album);
  written[kTrackNumber] = fields.Track > 0 ? std::to_string(fields.Track) : std::string();
  written[kDate] = platform::TrimBytes(fields.Date);
  written[kGenre] = platform::TrimBytes(fields.Genre);
  written[kComment] = platform::TrimBytes(fields.Comment);

  // Which old entries are written back whole, by name.
  std::array<bool, kOtherName + 1> kept{};
  const auto& values = read.Values;
  const bool artistFromPerformer = values[kArtist].empty() && !values[kPerformer].empty();
  const bool commentFromDescription = values[kComment].empty() && !values[kDescription].empty();
  kept[kPerformer] = !artistFromPerformer;
  kept[kDescription] = !commentFromDescription;
  kept[kOtherName] = true;
  for (int index = kTitle; index <= kComment; ++index) {
    const bool fromFallback = (index == kArtist && artistFromPerformer) || (index == kComment && commentFromDescription);
    const bool unchanged = index == kTrackNumber ? fields.Track == ParseTrackNumber(values[kTrackNumber])
                                                 : written[index] == platform::TrimBytes(values[index]);
    const bool hasEntries =
        std::any_of(old.begin(), old.end(), [&](const CommentString& string) { return string.Name == index; });
    kept[index] = hasEntries && !fromFallback && unchanged;
  }

  CommentPacketContent content;
  content.HeaderId.assign(read.HeaderId, sizeof read.HeaderId);
  // The kept entries whose names `belong`, in their order.
  const auto keep = [&](auto belongs) {
    for (const CommentString& string : old)
      if (string.Name != kVendor && kept[string.Name] && belongs(string.Name)) content.Entries.push_back(string);
  };
  for (const CommentString& string : old)
    if (string.Name == kVendor) content.Vendor = string;
  for (int index = kTitle; index <= kComment; ++index) {
    if (kept[index])
      keep([&](int name) { return name == index; });
    else if (!written[index].empty())
      content.Entries.push_back(std::string(CommentFieldNames[index]) + "=" + EncodeFromTagText(written[index]));
  }
  keep([](int name) { return name > kComment; });
  return content;
}

CommentPacketBytes::CommentPacketBytes(const CommentPacketContent& content, platform::BufferedReader& reader,
                                       int64_t pageOffset, const OggPageHeader& page)
    : reader_(reader), pageOffset_(pageOffset), page_(page) {
  // A string as ReadCommentHeader reads it: its length, then its bytes.
  const auto oldString = [&](std::string before, const CommentString& string) {
    pieces_.push_back({std::move(before) + LittleEndianBytes(string.Length)});
    pieces_.push_back({{}, string.PacketOffset, string.Length});
  };
  oldString(content.HeaderId, content.Vendor);
  std::string count = LittleEndianBytes(static_cast<uint32_t>(content.Entries.size()));
  for (const CommentEntry& entry : content.Entries) {
    if (const auto* text = std::get_if<std::string>(&entry)) {
      pieces_.push_back({std::move(count) + LittleEndianBytes(static_cast<uint32_t>(text->size())) + *text});
    } else {
      oldString(std::move(count), std::get<CommentString>(entry));
    }
    count.clear();
  }
  if (!count.empty()) pieces_.push_back({std::move(count)});
  for (const Piece& piece : pieces_) length_ += piece.Length();
}

void CommentPacketBytes::ReadOld(const Piece& piece, uint64_t from, char* out, size_t count) {
  const int64_t offset = piece.oldOffset + static_cast<int64_t>(from);
  // A kept field entry may come before an old string that lies in front of it.
  if (!old_ || old_->PacketPosition() > offset) old_.emplace(reader_, pageOffset_, page_);
  if (!old_->Skip(static_cast<uint64_t>(offset - old_->PacketPosition())) || old_->ReadUpTo(out, count) != count)
    throw platform::FileError("The comments of \"" + reader_.Name() + "\" changed while they were being saved");
}

void CommentPacketBytes::Read(char* out, size_t count) {
  while (count > 0) {
    const Piece& piece = pieces_.at(piece_);
    const size_t part = static_cast<size_t>(std::min<uint64_t>(count, piece.Length() - inPiece_));
    if (piece.oldOffset < 0)
      std::copy_n(piece.bytes.data() + inPiece_, part, out);
    else
      ReadOld(piece, inPiece_, out, part);
    out += part;
    count -= part;
    inPiece_ += part;
    if (inPiece_ == piece.Length()) {
      ++piece_;
      inPiece_ = 0;
    }
  }
}

uint16_t ParseTrackNumber(std::string_view text) {
  const std::string_view number = platform::BeforeFirstSlash(text);
  const bool hasSign = !number.empty() && (number[0] == '+' || number[0] == '-');
  int32_t value;
  if (!platform::AllDecimalDigits(number.substr(hasSign ? 1 : 0)) || !platform::TryStrToInt(number, value)) return 0;
  return static_cast<uint16_t>(value);
}

}  // namespace sonivert::ogg
