#include "tags/vorbis_comment.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/file.h"
#include "platform/little_endian.h"
#include "platform/text.h"
#include "tags/vorbis_text.h"

namespace sonivert::vorbis {
namespace {

constexpr size_t kCommentReadLimit = 250;  // bytes read of each comment string for the views
constexpr size_t kWholeReadPiece = 64 * 1024;

std::string LittleEndian32Bytes(uint32_t value) {
  uint8_t bytes[4];
  platform::PutLittleEndian(bytes, value);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Reads a 32-bit number; false when the bytes end before its four.
bool ReadLittleEndian32(platform::ByteSource& source, uint32_t& value) {
  uint8_t bytes[4];
  if (source.ReadUpTo(bytes, sizeof bytes) != sizeof bytes) return false;
  value = static_cast<uint32_t>(platform::GetLittleEndian(bytes));
  return true;
}

// The name of an entry NAME=value as the reading compares it (upper-cased a to z): its
// index in CommentFieldNames, or kOtherName; nothing for a text without "=".
std::optional<int> EntryName(std::string_view text) {
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return CommentNameIndex(platform::UpperCaseAscii(text.substr(0, equals)));
}

// Takes one trimmed string of the comment block, whose EntryName is `name` (none for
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

CommentReading ReadVorbisComment(platform::ByteSource& source, std::string_view headerId, VorbisTag& tag,
                                 std::vector<CommentString>* notes) {
  tag.HeaderId.resize(headerId.size());
  tag.HeaderId.resize(source.ReadUpTo(tag.HeaderId.data(), headerId.size()));
  if (tag.HeaderId != headerId) return CommentReading::NotComments;
  // Pass 0 reads the vendor string and the entry count, passes 1 to EntryCount the
  // entries; a negative count ends the reading after the vendor string.
  int64_t pass = 0;
  do {
    uint32_t length;
    if (!ReadLittleEndian32(source, length)) return CommentReading::CutShort;
    // The string's first 250 bytes, trimmed, for the code-page views; the zero bytes that
    // would fill a shorter string up to 250 go with the trimming anyway.
    char buffer[kCommentReadLimit];
    const size_t wanted = std::min<size_t>(length, kCommentReadLimit);
    const size_t got = source.ReadUpTo(buffer, wanted);
    const std::string_view text = platform::TrimBytes(std::string_view(buffer, got));
    // The vendor string is never an entry, whatever it holds: a save keeps it as it
    // stands, so a field read from it could never be changed.
    const std::optional<int> name = pass == 0 ? std::nullopt : EntryName(text);
    AssignCommentEntry(text, name, tag);
    if (got < wanted) return CommentReading::CutShort;
    if (name && *name != kOtherName) {
      // A field's entry is read whole: its text is the whole value. It is read piece by
      // piece, so that what is held is what the bytes hold, whatever the length claims.
      std::string whole(buffer, got);
      while (whole.size() < length) {
        const size_t piece = std::min<size_t>(length - whole.size(), kWholeReadPiece);
        const size_t at = whole.size();
        whole.resize(at + piece);
        if (source.ReadUpTo(whole.data() + at, piece) != piece) return CommentReading::CutShort;
      }
      tag.Texts[*name] = platform::UnicodeText::FromUtf8(std::string_view(whole).substr(whole.find('=') + 1)).Trimmed();
    } else if (!source.Skip(length - got)) {
      return CommentReading::CutShort;
    }
    const std::optional<int> noted = pass == 0 ? kVendor : name;
    if (notes && noted) notes->push_back({*noted, source.Position() - int64_t{length}, length});
    if (pass == 0) {
      uint32_t count;
      if (!ReadLittleEndian32(source, count)) return CommentReading::CutShort;
      tag.EntryCount = static_cast<int32_t>(count);
    }
    ++pass;
  } while (pass <= tag.EntryCount);
  return CommentReading::Whole;
}

void FieldsFromComments(const VorbisTag& tag, VorbisCommentFields& fields) {
  for (const VorbisFieldRow& row : kVorbisFields) {
    const int own = CommentNameIndex(row.name);
    const int source = tag.Values[own].empty() && !row.fallback.empty() ? CommentNameIndex(row.fallback) : own;
    if (row.text)
      (fields.*row.text).SetRead(tag.Texts[source], tag.Values[source]);
    else
      fields.Track = ParseTrackNumber(tag.Values[source]);
  }
}

CommentPacketContent ChooseCommentContent(const VorbisCommentFields& fields, const VorbisTag& read,
                                          const std::vector<CommentString>& old) {
  const auto& values = read.Values;
  // Which old entries are written back whole, by name; every other name's are.
  std::array<bool, kOtherName + 1> kept;
  kept.fill(true);
  std::array<std::string, kVorbisFields.size()> written;
  for (size_t i = 0; i < kVorbisFields.size(); ++i) {
    const VorbisFieldRow& row = kVorbisFields[i];
    const int own = CommentNameIndex(row.name);
    const int fallback = row.fallback.empty() ? kOtherName : CommentNameIndex(row.fallback);
    const bool fromFallback = fallback != kOtherName && values[own].empty() && !values[fallback].empty();
    const int shown = fromFallback ? fallback : own;
    bool unchanged;
    if (row.text) {
      const platform::UnicodeText text = (fields.*row.text).Text().Trimmed();
      written[i] = text.Utf8();
      unchanged = text == read.Texts[shown];
    } else {
      written[i] = fields.Track > 0 ? std::to_string(fields.Track) : std::string();
      unchanged = fields.Track == ParseTrackNumber(values[own]);
    }
    // A field that still shows what the file showed keeps every entry it was read from,
    // a fallback's too, and gets none of its own name.
    if (fallback != kOtherName) kept[fallback] = !fromFallback || unchanged;
    const bool hasEntries =
        std::any_of(old.begin(), old.end(), [&](const CommentString& string) { return string.Name == own; });
    kept[own] = hasEntries && unchanged;
    if (unchanged) written[i].clear();
  }

  CommentPacketContent content;
  content.HeaderId = read.HeaderId;
  // The kept entries whose names `belong`, in their order.
  const auto keep = [&](auto belongs) {
    for (const CommentString& string : old)
      if (string.Name != kVendor && kept[string.Name] && belongs(string.Name)) content.Entries.push_back(string);
  };
  for (const CommentString& string : old)
    if (string.Name == kVendor) content.Vendor = string;
  std::array<bool, kOtherName + 1> ownName{};
  for (size_t i = 0; i < kVorbisFields.size(); ++i) {
    const int own = CommentNameIndex(kVorbisFields[i].name);
    ownName[own] = true;
    if (kept[own])
      keep([&](int name) { return name == own; });
    else if (!written[i].empty())
      content.Entries.push_back(std::string(kVorbisFields[i].name) + "=" + written[i]);
  }
  keep([&](int name) { return !ownName[name]; });
  return content;
}

CommentPacketBytes::CommentPacketBytes(const CommentPacketContent& content, OldBlockSource oldBlock,
                                       std::string fileName)
    : oldBlock_(std::move(oldBlock)), fileName_(std::move(fileName)) {
  // A string as ReadVorbisComment reads it: its length, then its bytes.
  const auto oldString = [&](std::string before, const CommentString& string) {
    pieces_.push_back({std::move(before) + LittleEndian32Bytes(string.Length)});
    pieces_.push_back({{}, string.Offset, string.Length});
  };
  oldString(content.HeaderId, content.Vendor);
  std::string count = LittleEndian32Bytes(static_cast<uint32_t>(content.Entries.size()));
  for (const CommentEntry& entry : content.Entries) {
    if (const auto* text = std::get_if<std::string>(&entry)) {
      pieces_.push_back({std::move(count) + LittleEndian32Bytes(static_cast<uint32_t>(text->size())) + *text});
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
  if (!old_ || old_->Position() > offset) old_ = oldBlock_();
  if (!old_->Skip(static_cast<uint64_t>(offset - old_->Position())) || old_->ReadUpTo(out, count) != count)
    throw platform::FileError("The comments of \"" + fileName_ + "\" changed while they were being saved");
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

}  // namespace sonivert::vorbis
