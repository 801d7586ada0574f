// Writing the ID3v2 tag. A save leaves the tag as every other reader sees it but for the
// fields that changed: a version 2.4 tag stays 2.4 and a 2.3 tag 2.3 (a 2.2 tag, which
// no current writer writes, and a file without a tag get 2.3); the old frames keep
// their places and their bytes; a changed field's new frame takes the place of the
// first of the frames it replaces, and frames that are new come after the old ones. The
// new tag is written over the old one when that has room, only where bytes differ;
// otherwise it is put in front of the audio in a rebuilt copy that replaces the file
// atomically.

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/file.h"
#include "platform/little_endian.h"
#include "platform/outcome.h"
#include "platform/replacement_file.h"
#include "platform/undo_journal.h"
#include "tags/id3v2.h"
#include "tags/id3v2_fields.h"
#include "tags/id3v2_form23.h"
#include "tags/id3v2_frames.h"
#include "tags/id3v2_text.h"

namespace sonivert {
namespace {

using platform::Access;
using platform::BufferedReader;
using platform::ByteParts;
using platform::File;
using namespace id3v2;

// A rebuilt tag takes this many bytes while its frames fit, and a larger one this much
// padding after its frames, so that later saves find room in place.
constexpr int64_t kRebuiltTagSize = 4096;
constexpr int64_t kRebuiltTagPadding = 4096;
// A tag with room is rebuilt instead of written over when it is larger than this and
// the new tag would leave more than kLargestPaddingInPlace of it as padding.
constexpr int64_t kSmallTagSize = 4096;
constexpr int64_t kLargestPaddingInPlace = 1024 * 1024;
// The largest size that the four 7-bit size bytes of a tag or version 2.4 frame header
// can declare.
constexpr int64_t kLargestSyncsafeSize = 0x0FFFFFFF;
// Every tag this editor writes carries its mark, so that a tag it wrote can be told from
// one that another program wrote. Nothing here reads it back, and other programs keep
// it as a frame they do not know.
constexpr char kEditorText[] = "Zelvora editor 00001";

// The value of a text frame written anew; none for an empty text.
std::string TextValue(const platform::UnicodeText& text) { return text.empty() ? std::string() : TextFrameValue(text); }

// The value of a "COMM" frame written anew: language "eng", an empty description and
// the comment, both in the comment's encoding; none for an empty comment.
std::string CommentValue(const platform::UnicodeText& comment) {
  if (comment.empty()) return {};
  EncodedText text = EncodeText(comment);
  // An empty UTF-16 description is its byte-order mark alone.
  const std::string description = text.encoding == kUtf16 ? "\xFF\xFE" : "";
  return DescribedValue{text.encoding, "eng", description, std::move(text.bytes)}.Compose();
}

// The value of the frame that a field is written anew into, of its text trimmed as the
// setters trim (a genre as read may begin with blanks); none when it is empty.
std::string FieldValue(const Id3v2FieldRow& row, const TID3v2& fields) {
  const platform::UnicodeText text = fields.Text(row.field).Trimmed();
  switch (row.rule) {
    case TextRule::Plain:
    case TextRule::Genre: return TextValue(text);
    case TextRule::Comment: return CommentValue(text);
    // A link is ISO-8859-1 by the standard, and written in ASCII.
    case TextRule::Link:
      if (text.empty()) return {};
      return DescribedValue{kLatin1, "", "", PercentEncodedLink(text)}.Compose();
    case TextRule::Track:
      if (fields.Track() == 0) return {};
      return TextValue(platform::UnicodeText::FromAscii(std::to_string(fields.Track())));
  }
  return {};
}

std::string FrameBytes(std::string_view id, const std::string& value, uint8_t majorVersion) {
  std::string bytes;
  AppendFrameHeader(bytes, {std::string(id), static_cast<uint32_t>(value.size())}, majorVersion);
  return bytes + value;
}

// A part of the new tag: bytes made for it, then `oldLength` bytes of the file from
// `oldOffset` on. A frame kept as it stands is only the latter, a frame made anew only
// the former, a kept version 2.4 frame under a header made anew both.
struct Piece {
  std::string made;
  int64_t oldOffset = 0;
  int64_t oldLength = 0;
  int64_t Size() const { return static_cast<int64_t>(made.size()) + oldLength; }
};

// A frame of the old tag, as the walk found it.
struct OldFrame {
  FrameHeader header;
  std::string id23;        // its ID in version 2.3 form; empty for a 2.2 ID without one
  int64_t position;        // of its header
  int64_t dataPosition;
  bool takenBySlot;        // a "COMM" or "WXXX" frame that the comment or link slot takes
  std::optional<TextForm> textForm;  // of a text frame whose value the walk read
};

// A frame written anew, and the old frame in whose place it goes (kNoFrame: after the
// old frames).
struct NewFrame {
  FrameSlot slot;
  std::string bytes;
  int64_t place;
};

// The old tag of the file being saved, read the way Load reads it, and the new tag's
// frames made of it and of the fields.
class OldTag {
 public:
  OldTag(BufferedReader& reader, const TagInfo& header) : tag_(header) {
    if (!HasReadableFrames(tag_)) return;
    bytes_.emplace(reader, tag_);
    walkedTo_ = kTagHeaderSize;
    std::string value;
    WalkFrames(*bytes_, [&](const FrameHeader& frame, int64_t dataPosition) {
      walkedTo_ = std::max(walkedTo_, std::min(dataPosition + int64_t{frame.dataSize}, bytes_->TagEnd()));
      const auto index = static_cast<int64_t>(frames_.size());
      if (!CaptureFrame(*bytes_, tag_, sources_, frame, dataPosition, index, value)) return false;
      const std::string_view id23 = IdInForm23(frame.id, tag_.MajorVersion);
      frames_.push_back({frame, std::string(id23), dataPosition - FrameHeaderSize(tag_.MajorVersion),
                         dataPosition, TakenAsCommentOrLink(frame, value),
                         frame.id[0] == 'T' ? TextFormOf(value) : std::nullopt});
      return true;
    });
    paddedAfterFrames_ = IsPadding(walkedTo_, tag_.MajorVersion == 4 ? bytes_->TagEnd() : walkedTo_ + 1);
  }

  // A version 2.4 tag stays 2.4; every other tag becomes 2.3.
  uint8_t NewVersion() const { return HasTagID(tag_) && tag_.MajorVersion == 4 ? 4 : 3; }

  // Where the bytes that readers may take for the old tag's frames end: at the end of
  // the last frame the walk found when padding follows it; at the tag's end when other
  // bytes follow it (a reader that sizes frames otherwise may find frames in them), when
  // the old tag's frames were not read, or when they lie elsewhere after its header (an
  // extended header, an unsynchronised tag, a footer: any header flag). Padding is a
  // zero byte after the frames, where readers stop; in a version 2.4 tag every byte to
  // the tag's end, since a walk that takes syncsafe sizes for plain ones (see
  // WalkFrames) jumps over the first zero bytes into what lies after them.
  int64_t FramesEnd() const {
    if (!bytes_ || tag_.Flags != 0 || !paddedAfterFrames_) return TotalTagSize(tag_);
    return walkedTo_;
  }

  // The new tag's frames in order: the kept old frames in their order, each frame
  // written anew in the place of the old frame it goes to, in slot order where several
  // go to one place, and those that go to no place after the old frames, in slot order.
  std::vector<Piece> Pieces(const TID3v2& fields) {
    const Plan plan = PlanOf(fields);
    std::vector<NewFrame> made = NewFrames(plan, fields);
    std::stable_sort(made.begin(), made.end(), [](const NewFrame& a, const NewFrame& b) { return a.slot < b.slot; });
    std::vector<Piece> pieces;
    const auto placeAt = [&](int64_t place) {
      for (NewFrame& frame : made)
        if (frame.place == place) pieces.push_back({std::move(frame.bytes)});
    };
    for (size_t i = 0; i < frames_.size(); ++i) {
      if (plan.dropped[i])
        placeAt(static_cast<int64_t>(i));
      else
        pieces.push_back(Kept(frames_[i]));
    }
    placeAt(kNoFrame);
    return pieces;
  }

 private:
  // What a save does with the old frames and the fields.
  struct Plan {
    std::array<FieldReading, kFieldCount> readings;  // the fields as the file showed them
    std::array<bool, kFieldCount> written{};          // written anew
    std::vector<bool> dropped;                        // by frame
  };

  bool Holds(const Id3v2FieldRow& row, size_t frame) const {
    return HoldsField(row, frames_[frame].id23, frames_[frame].takenBySlot);
  }

  // A field whose text is what the file showed (both trimmed, as the setters trim: a
  // genre "(17) Rock" reads " Rock") keeps every frame that holds it as it stands, the stand-in it was read from included, and nothing is written for it; a
  // changed field is written anew, and drops the frames that hold it and the stand-in
  // it was read from, unless an unchanged field holds that one. Frames that the new tag
  // cannot hold, and the editor's old marks, go too.
  Plan PlanOf(const TID3v2& fields) const {
    Plan plan;
    plan.dropped.resize(frames_.size());
    for (size_t i = 0; i < frames_.size(); ++i)
      plan.dropped[i] = !CanKeep(frames_[i]) || frames_[i].id23 == kEditorMarkId;
    std::array<bool, kFieldCount> unchanged{};
    for (const Id3v2FieldRow& row : kId3v2Fields) {
      const size_t f = FieldIndex(row.field);
      const FieldReading& reading = plan.readings[f] = ReadField(row.field, tag_, sources_);
      unchanged[f] = row.rule == TextRule::Track ? reading.track == fields.Track()
                                                  : reading.text.Trimmed() == fields.Text(row.field).Trimmed();
    }
    const auto write = [&](const Id3v2FieldRow& row) {
      plan.written[FieldIndex(row.field)] = true;
      for (size_t i = 0; i < frames_.size(); ++i)
        if (Holds(row, i)) plan.dropped[i] = true;
    };
    const auto heldByUnchanged = [&](size_t frame) {
      return std::any_of(kId3v2Fields.begin(), kId3v2Fields.end(), [&](const Id3v2FieldRow& row) {
        return unchanged[FieldIndex(row.field)] && Holds(row, frame);
      });
    };
    for (const Id3v2FieldRow& row : kId3v2Fields) {
      const FieldReading& reading = plan.readings[FieldIndex(row.field)];
      if (unchanged[FieldIndex(row.field)]) continue;
      write(row);
      const auto source = static_cast<size_t>(reading.frame);
      if (reading.fromFallback && !heldByUnchanged(source)) plan.dropped[source] = true;
    }
    // An unchanged field is written anew when the frame it was read from goes, and when
    // it is a year read from a version 2.2 "TOR": no reading takes that frame's version
    // 2.3 form, "TORY", as the year.
    for (const Id3v2FieldRow& row : kId3v2Fields) {
      const FieldReading& reading = plan.readings[FieldIndex(row.field)];
      if (!unchanged[FieldIndex(row.field)]) continue;
      const bool sourceGoes = reading.frame != kNoFrame && plan.dropped[static_cast<size_t>(reading.frame)];
      const bool originalYear = row.field == Field::Year && reading.fromFallback && tag_.MajorVersion == 2;
      if (sourceGoes || originalYear) write(row);
    }
    return plan;
  }

  // The frames written anew: each written field that is not empty goes where the first
  // dropped frame of the ID it is written under was, or the stand-in it was read from;
  // the editor's mark where the first old mark was.
  std::vector<NewFrame> NewFrames(const Plan& plan, const TID3v2& fields) const {
    const uint8_t version = NewVersion();
    const auto firstDropped = [&](auto goesThere) {
      for (size_t i = 0; i < frames_.size(); ++i)
        if (plan.dropped[i] && goesThere(i)) return static_cast<int64_t>(i);
      return kNoFrame;
    };
    std::vector<NewFrame> made;
    for (const Id3v2FieldRow& row : kId3v2Fields) {
      if (!plan.written[FieldIndex(row.field)]) continue;
      const FieldReading& reading = plan.readings[FieldIndex(row.field)];
      const std::string_view id = version == 4 ? row.id24 : row.id23;
      const int64_t place = firstDropped([&](size_t i) {
        return (frames_[i].id23 == id && Holds(row, i)) || (reading.fromFallback && static_cast<int64_t>(i) == reading.frame);
      });
      const std::string value = ValueInPlaceOf(row, fields, place, version);
      if (!value.empty()) made.push_back({row.own, FrameBytes(id, value, version), place});
    }
    const std::string mark = TextValue(platform::UnicodeText::FromAscii(kEditorText));
    made.push_back({kEditorMark, FrameBytes(kEditorMarkId, mark, version),
                    firstDropped([&](size_t i) { return frames_[i].id23 == kEditorMarkId; })});
    return made;
  }

  // The value of a field written anew in the place of old frame number `place`
  // (kNoFrame for none). A text that takes the place of a text frame of its own ID is
  // written in that frame's form (its encoding, a terminator after it) where the new
  // tag's version has the encoding and the encoding reads back as the text: the frame
  // keeps its length when the text keeps its own (a year), and every frame after it
  // stays where it is. Any other value as FieldValue gives it.
  std::string ValueInPlaceOf(const Id3v2FieldRow& row, const TID3v2& fields, int64_t place, uint8_t version) const {
    const bool plainText = row.rule == TextRule::Plain || row.rule == TextRule::Genre;
    if (place != kNoFrame && plainText) {
      const OldFrame& old = frames_[static_cast<size_t>(place)];
      const platform::UnicodeText text = fields.Text(row.field).Trimmed();
      const bool encodingOfVersion = old.textForm && (version == 4 || old.textForm->encoding <= kUtf16);
      if (!text.empty() && encodingOfVersion && old.id23 == (version == 4 ? row.id24 : row.id23)) {
        if (const std::optional<std::string> value = TextFrameValueIn(text, *old.textForm)) return *value;
      }
    }
    return FieldValue(row, fields);
  }

  // Whether the bytes of the tag from `from` to `to` (or to the tag's end) are all zero.
  bool IsPadding(int64_t from, int64_t to) {
    std::string piece;
    for (int64_t at = from, end = std::min(to, bytes_->TagEnd()); at < end;) {
      piece.resize(static_cast<size_t>(std::min<int64_t>(end - at, 64 * 1024)));
      bytes_->Read(at, piece.data(), piece.size());
      if (piece.find_first_not_of('\0') != std::string::npos) return false;
      at += static_cast<int64_t>(piece.size());
    }
    return true;
  }

  // Whether the comment or the link slot takes the frame, whose value CaptureFrame
  // read (a frame whose data is unusable as it stands it does not read).
  bool TakenAsCommentOrLink(const FrameHeader& frame, const std::string& value) const {
    const uint64_t key = FrameIdKey(frame.id);
    const auto& slotKeys = SlotIdKeys(tag_.MajorVersion);
    const FrameSlot slot = key == slotKeys[kComment] ? kComment : kLink;
    if (key != slotKeys[slot]) return false;
    const DataLayout layout = LayoutOf(tag_.MajorVersion, tag_.Flags, frame.formatFlags);
    return layout.usable && frame.dataSize >= layout.prefix && SlotTakes(slot, Captured(value));
  }

  // Whether the new tag can hold the frame: it lies whole in the old tag and has an ID
  // of the characters A-Z and 0-9 (other readers stop at any other, and would not see
  // the frames after it, those the save adds included; and a walk that weighs the two
  // size rules of version 2.4 counts no frame past it), and a version 2.2 or 2.3 frame
  // has a 2.3 form; a version 2.4 frame has a size that reads the same by either rule
  // where its bytes are no syncsafe number, that a syncsafe size holds, and in a tag
  // whose header says unsynchronised holds its group byte and data-length indicator.
  bool CanKeep(const OldFrame& frame) const {
    const FrameHeader& header = frame.header;
    if (frame.dataPosition + int64_t{header.dataSize} > bytes_->TagEnd()) return false;
    const auto idCharacter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    if (!std::all_of(header.id.begin(), header.id.end(), idCharacter)) return false;
    if (tag_.MajorVersion != 4) return HasForm23(*bytes_, header, frame.dataPosition);
    const bool undone = (tag_.Flags & kUnsynchronisedTag) != 0;
    const bool soundSize = header.syncsafeSize || header.sizeBytes == header.dataSize;
    return soundSize && header.dataSize <= kLargestSyncsafeSize &&
           (!undone || header.dataSize >= LayoutOf(4, tag_.Flags, header.formatFlags).prefix);
  }

  // Whether the size bytes of a version 2.4 frame are the syncsafe number of its size.
  static bool SizeWrittenSyncsafe(const FrameHeader& header) {
    unsigned char syncsafe[4];
    PutSyncsafeValue(header.dataSize, syncsafe);
    return platform::GetBigEndian(syncsafe, 4) == header.sizeBytes;
  }

  // A kept frame as the new tag holds it: a version 2.3 or 2.4 frame as it stands,
  // unless a 2.3 tag was unsynchronised (its frame comes from the undone bytes), a 2.4
  // tag's header said unsynchronised (its frame's data is undone after the group byte
  // and the data-length indicator, and flag 0x02 cleared), or a 2.4 frame's size bytes
  // are not the syncsafe number of its size (a plain one, as some players wrote it). A
  // version 2.2 frame in its 2.3 form.
  Piece Kept(const OldFrame& frame) {
    const FrameHeader& header = frame.header;
    const int64_t whole = FrameHeaderSize(tag_.MajorVersion) + header.dataSize;
    if (tag_.MajorVersion != 4) {
      if (tag_.MajorVersion == 3 && (tag_.Flags & kUnsynchronisedTag) == 0) return {{}, frame.position, whole};
      Piece piece;
      AppendForm23(*bytes_, header, frame.dataPosition, piece.made);
      return piece;
    }
    if ((tag_.Flags & kUnsynchronisedTag) != 0) {
      std::string data = bytes_->ReadString(frame.dataPosition, header.dataSize);
      const size_t prefix = LayoutOf(4, tag_.Flags, header.formatFlags).prefix;
      std::string undone = data.substr(prefix);
      Resynchronise(undone);
      FrameHeader written = header;
      written.formatFlags &= static_cast<uint8_t>(~kUnsynchronisedFrame);
      written.dataSize = static_cast<uint32_t>(prefix + undone.size());
      Piece piece;
      AppendFrameHeader(piece.made, written, 4);
      piece.made += data.substr(0, prefix) + undone;
      return piece;
    }
    if (!SizeWrittenSyncsafe(header)) {
      Piece piece{{}, frame.dataPosition, header.dataSize};
      AppendFrameHeader(piece.made, header, 4);
      return piece;
    }
    return {{}, frame.position, whole};
  }

  TagInfo tag_;
  std::optional<TagBytes> bytes_;  // none when the old tag's frames are not read
  SlotSources sources_ = NoSources();
  std::vector<OldFrame> frames_;
  int64_t walkedTo_ = 0;
  bool paddedAfterFrames_ = true;  // padding, or the tag's end, after the last frame
};

int64_t FramesSize(const std::vector<Piece>& pieces) {
  int64_t size = 0;
  for (const Piece& piece : pieces) size += piece.Size();
  return size;
}

// Sets the header fields, NeedRewrite and PaddingSize for a tag of `majorVersion` whose
// frames need `needed` bytes (header included). The old tag is written over in place
// when it has room, unless it is larger than 4096 bytes and would keep more than 1 MiB
// of padding; a rebuilt file gets a tag of 4096 bytes, or the needed size and 4096 bytes
// of padding when the frames need more.
void PlanTag(TagInfo& tag, int64_t needed, uint8_t majorVersion) {
  const int64_t oldSize = TotalTagSize(tag);
  const bool hasRoom = HasTagID(tag) && oldSize >= needed;
  tag.NeedRewrite = !hasRoom || (oldSize > kSmallTagSize && oldSize - needed > kLargestPaddingInPlace);
  if (!tag.NeedRewrite) {
    tag.PaddingSize = static_cast<int32_t>(oldSize - needed);
  } else if (needed <= kRebuiltTagSize) {
    tag.PaddingSize = static_cast<int32_t>(kRebuiltTagSize - needed);
  } else {
    tag.PaddingSize = static_cast<int32_t>(std::min(kRebuiltTagPadding, kTagHeaderSize + kLargestSyncsafeSize - needed));
  }
  const int64_t body = needed + tag.PaddingSize - kTagHeaderSize;
  std::copy_n("ID3", 3, tag.ID);
  tag.MajorVersion = majorVersion;
  tag.Revision = 0;
  tag.Flags = 0;
  PutSyncsafeValue(static_cast<uint32_t>(body), tag.SizeBytes);
}

// Zero bytes for the padding, as many as a part may take.
std::string_view Zeros(int64_t count) {
  static const std::string zeros(64 * 1024, '\0');
  return std::string_view(zeros).substr(0, static_cast<size_t>(std::min<int64_t>(count, zeros.size())));
}

// The new tag written over the old one: the header `header`, then `pieces`, then zero
// padding up to the old tag's end, over an old tag whose header is `oldHeader` and whose
// frames end at `framesEnd`, read through `reader`.
class InPlaceTag {
 public:
  InPlaceTag(BufferedReader& reader, const TagInfo& oldHeader, const TagInfo& header, const std::vector<Piece>& pieces,
             int64_t framesEnd)
      : reader_(reader), pieces_(pieces) {
    AppendHeader(header_, header);
    std::string oldHeaderBytes;
    AppendHeader(oldHeaderBytes, oldHeader);
    if (header_ != oldHeaderBytes) Dirty(0, kTagHeaderSize);
    int64_t position = kTagHeaderSize;
    for (const Piece& piece : pieces_) {
      if (!piece.made.empty() || piece.oldOffset != position) {
        Dirty(position, position + piece.Size());
        if (piece.oldLength > 0) Dirty(piece.oldOffset, piece.oldOffset + piece.oldLength);
      }
      position += piece.Size();
    }
    framesEnd_ = position;
    // Where the new frames end before the old ones did, zeros cover the rest of them;
    // where they reach beyond, one zero byte ends them.
    const int64_t tagEnd = TotalTagSize(oldHeader);
    const int64_t zerosTo = framesEnd_ < framesEnd ? framesEnd : std::min(framesEnd_ + 1, tagEnd);
    if (zerosTo > framesEnd_) Dirty(framesEnd_, zerosTo);
    std::sort(dirty_.begin(), dirty_.end());
  }

  // The ranges where the new tag may differ from the old one: the header when it
  // differs, each piece that is not an old frame in its old place together with the old
  // place of the frame it holds, and the padding up to where the old frames ended, or
  // the one byte after the new frames where they reach beyond. Ranges that touch are
  // one. A piece lies in a range whole or not at all, and so do the old bytes it takes.
  std::vector<std::pair<int64_t, int64_t>> Ranges() const {
    std::vector<std::pair<int64_t, int64_t>> merged;
    for (const auto& range : dirty_) {
      if (!merged.empty() && range.first <= merged.back().second)
        merged.back().second = std::max(merged.back().second, range.second);
      else
        merged.push_back(range);
    }
    return merged;
  }

  // The old bytes of [from, to), read once, and the new bytes there.
  platform::RangeChange Change(int64_t from, int64_t to) const {
    platform::RangeChange change{from, std::string(static_cast<size_t>(to - from), '\0'), {}};
    reader_.Seek(from);
    reader_.ReadExact(change.oldBytes.data(), change.oldBytes.size());
    if (from < kTagHeaderSize) change.newBytes.push_back(header_);
    int64_t position = kTagHeaderSize;
    for (const Piece& piece : pieces_) {
      const int64_t end = position + piece.Size();
      if (end > from && position < to) {
        if (!piece.made.empty()) change.newBytes.push_back(piece.made);
        if (piece.oldLength > 0)
          change.newBytes.push_back(std::string_view(change.oldBytes)
                                        .substr(static_cast<size_t>(piece.oldOffset - from),
                                                static_cast<size_t>(piece.oldLength)));
      }
      position = end;
    }
    for (int64_t at = std::max(framesEnd_, from); at < to;) {
      const std::string_view zeros = Zeros(to - at);
      change.newBytes.push_back(zeros);
      at += static_cast<int64_t>(zeros.size());
    }
    return change;
  }

 private:
  void Dirty(int64_t from, int64_t to) { dirty_.emplace_back(from, to); }

  BufferedReader& reader_;
  const std::vector<Piece>& pieces_;
  std::string header_;
  int64_t framesEnd_ = 0;
  std::vector<std::pair<int64_t, int64_t>> dirty_;
};

// Writes the new tag over the old one: only the bytes that differ. Ranges that change
// apart from each other (a year, and the editor's mark at the end of the frames), each
// within one page, are written page by page, without the journal: each leaves a whole
// tag by itself (a frame of its old size rewritten, frames added in the padding), so a
// stop between them leaves some of the change. Otherwise the range from the first byte
// that differs to the last is written, through the undo journal where it spans pages.
void WriteInPlace(File& file, const InPlaceTag& tag) {
  const std::vector<std::pair<int64_t, int64_t>> ranges = tag.Ranges();
  if (ranges.empty()) return;
  std::vector<platform::RangeChange> changes;
  for (const auto& [from, to] : ranges) changes.push_back(tag.Change(from, to));
  if (!platform::WriteChangedPages(file, changes)) {
    changes.clear();
    const platform::RangeChange whole = tag.Change(ranges.front().first, ranges.back().second);
    platform::WriteChangedBytes(file, whole.offset, whole.oldBytes, whole.newBytes);
  }
  file.Close();
}

// The new tag (header `header`, then `pieces`, then its padding) followed by everything
// after the old one (from `oldTagEnd` on) goes into "name~", which then replaces the
// file in one step; until then the file is untouched. The kept frames come from
// `original`, the file, which `reader` reads: small ones through the reader and
// gathered into larger writes, large ones copied without being held.
void Rebuild(const std::string& fileName, File& original, BufferedReader& reader, int64_t oldTagEnd,
             const TagInfo& header, const std::vector<Piece>& pieces) {
  constexpr int64_t kGathered = 64 * 1024;
  platform::ReplacementFile replacement(fileName);
  File& output = replacement.Output();
  std::string pending;
  AppendHeader(pending, header);
  const auto writePending = [&] {
    output.Write(pending.data(), pending.size());
    pending.clear();
  };
  // The kept frames are read through once more, in order.
  reader.GrowBlocks(kGathered);
  for (const Piece& piece : pieces) {
    pending += piece.made;
    if (piece.oldLength >= kGathered) {
      writePending();
      original.Seek(piece.oldOffset);
      platform::CopyBytes(original, output, piece.oldLength);
      continue;
    }
    const size_t at = pending.size();
    pending.resize(at + static_cast<size_t>(piece.oldLength));
    reader.Seek(piece.oldOffset);
    reader.ReadExact(pending.data() + at, static_cast<size_t>(piece.oldLength));
    if (static_cast<int64_t>(pending.size()) >= kGathered) writePending();
  }
  pending.append(static_cast<size_t>(header.PaddingSize), '\0');
  writePending();
  original.Seek(oldTagEnd);
  platform::CopyToEnd(original, output);
  original.Close();
  replacement.Commit();
}

}  // namespace

bool TID3v2::Save(const std::string& fileName) const {
  return platform::Attempt(failure_, [&] {
    platform::RecoverInterruptedSave(fileName, platform::JournalUse::Changing);
    // One opening reads the old tag, and writes over it or serves the copy of a rebuild.
    File file = File::Open(fileName, Access::ReadWrite);
    BufferedReader reader(file);
    TagInfo oldHeader;
    id3v2::ReadHeader(reader, oldHeader);
    OldTag oldTag(reader, oldHeader);
    const std::vector<Piece> pieces = oldTag.Pieces(*this);
    const int64_t needed = kTagHeaderSize + FramesSize(pieces);
    if (needed - kTagHeaderSize > kLargestSyncsafeSize) {
      platform::Refuse(fileName, "needs a larger ID3v2 tag than a tag header can declare",
                       platform::FailureReason::TooLarge);
    }
    TagInfo header = oldHeader;
    PlanTag(header, needed, oldTag.NewVersion());
    if (header.NeedRewrite) {
      // Where the audio begins: a tag that claims more than the file holds is left in
      // front of it.
      const int64_t oldTagEnd = HasTagID(oldHeader) ? TotalTagSize(oldHeader) : 0;
      Rebuild(fileName, file, reader, oldTagEnd, header, pieces);
    } else {
      WriteInPlace(file, InPlaceTag(reader, oldHeader, header, pieces, oldTag.FramesEnd()));
    }
  });
}

}  // namespace sonivert
