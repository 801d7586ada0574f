// Writing the ID3v2 tag: the fields become a version 2.3 tag at the start of the file,
// written over the old tag when that has room (through the undo journal when it is
// larger than 4096 bytes), otherwise put in front of the audio in a rebuilt copy that
// replaces the file atomically.

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "platform/file.h"
#include "platform/outcome.h"
#include "platform/replacement_file.h"
#include "platform/text.h"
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
using platform::File;
using platform::FileError;
using namespace id3v2;

// A rebuilt tag takes this many bytes while its frames fit, and a larger one this much
// padding after its frames, so that later saves find room in place. A tag of at most
// this size is written over in place without the undo journal: one page of the disk.
constexpr int64_t kRebuiltTagSize = 4096;
constexpr int64_t kRebuiltTagPadding = 4096;
constexpr int64_t kUnjournaledTagSize = 4096;
// A tag with room is rebuilt instead of written over when the new tag would leave more
// than this much of it as padding.
constexpr int64_t kLargestPaddingInPlace = 1024 * 1024;
// The largest size that the four 7-bit size bytes of the tag header can declare.
constexpr int64_t kLargestTagBody = 0x0FFFFFFF;
// Every tag this editor writes carries its mark, so that a tag it wrote can be told from
// one that another program wrote. Nothing here reads it back, and other programs keep
// it as a frame they do not know.
constexpr char kEditorText[] = "Zelvora editor 00001";

// The value of a text frame of the written tag; none for an empty text.
std::string TextValue(const platform::UnicodeText& text) { return text.empty() ? std::string() : TextFrameValue(text); }

// The value of the "COMM" frame of the written tag: language "eng", an empty
// description and the comment, both in the comment's encoding; none for an empty
// comment.
std::string CommentValue(const platform::UnicodeText& comment) {
  if (comment.empty()) return {};
  EncodedText text = EncodeText(comment);
  // An empty UTF-16 description is its byte-order mark alone.
  const std::string description = text.encoding == kUtf16 ? "\xFF\xFE" : "";
  return DescribedValue{text.encoding, "eng", description, std::move(text.bytes)}.Compose();
}

void AppendFrame(std::string& bytes, std::string_view id, const std::string& value) {
  AppendFrameHeader(bytes, {std::string(id), static_cast<uint32_t>(value.size())});
  bytes += value;
}

// The frames of the written tag that are not made from the fields: the old tag's frames
// of the fields that did not change, at their fields' slots; the day and time that a
// year read from "TDRC" carries after "TYER"; and the old tag's other frames, which go
// before "TEDT". Each is a whole frame in version 2.3 form.
struct CarriedFrames {
  std::array<std::string, kFrameSlotCount> atSlot;  // after the slot's own frame, if it has one
  std::string others;
  // The fields whose old frames are carried instead of a frame made from their text.
  std::array<bool, kFieldCount> keepsOwnFrames{};

  int64_t Size() const {
    int64_t size = static_cast<int64_t>(others.size());
    for (const std::string& frames : atSlot) size += static_cast<int64_t>(frames.size());
    return size;
  }
};

// A frame of the old tag, as the walk found it.
struct OldFrame {
  FrameHeader header;
  uint64_t idKey;
  int64_t dataPosition;
  // A "COMM" or "WXXX" frame whose description is empty: the comment or the link itself.
  bool commentOrLink;
};

// The old tag of the file being saved, read the way Load reads it, and what the new tag
// carries of it.
class OldTag {
 public:
  OldTag(BufferedReader& reader, const TagInfo& header) : tag_(header), bytes_(reader, tag_) {
    std::string value;
    WalkFrames(bytes_, [&](const FrameHeader& frame, int64_t dataPosition) {
      const auto index = static_cast<int64_t>(frames_.size());
      if (!CaptureFrame(bytes_, tag_, sources_, frame, dataPosition, index, value)) return false;
      const uint64_t key = FrameIdKey(frame.id);
      frames_.push_back({frame, key, dataPosition, IsCommentOrLink(key, value)});
      return true;
    });
  }

  // The frames that the new tag carries for the fields of `fields`. A field whose text
  // is what its own frame reads (the setters' trim aside) keeps every frame of its ID;
  // one that came from a stand-in frame is written anew, and that frame goes.
  CarriedFrames Carry(const TID3v2& fields) {
    CarriedFrames carried;
    std::vector<bool> standInSource(frames_.size(), false);
    bool yearUnchanged = false;
    for (const Id3v2FieldRow& row : kId3v2Fields) {
      const Field field = row.field;
      const FieldReading reading = ReadField(field, tag_, sources_);
      const bool unchanged = row.rule == TextRule::Track
                                 ? reading.track == fields.Track()
                                 : reading.text.Trimmed() == fields.Text(field);
      if (reading.fromFallback) {
        standInSource[static_cast<size_t>(reading.frame)] = true;
      } else if (unchanged && reading.frame != kNoFrame && CanKeep(reading.frame)) {
        carried.keepsOwnFrames[FieldIndex(field)] = true;
        carried.atSlot[row.own] = OwnFrames(row.own);
      }
      if (row.fallbackBelongsToField) {
        yearUnchanged = unchanged;
        if (unchanged && reading.fromFallback && tag_.MajorVersion > 2)
          carried.atSlot[row.own] = DayAndTime(DecodeUnicodeText(tag_.Frames[kYearFallback]).Utf8());
      }
    }
    for (size_t i = 0; i < frames_.size(); ++i) {
      const OldFrame& frame = frames_[i];
      if (standInSource[i] || frame.commentOrLink || !CanKeep(static_cast<int64_t>(i))) continue;
      if (IsOtherFrame(frame.header.id, yearUnchanged, fields))
        AppendForm23(bytes_, frame.header, frame.dataPosition, carried.others);
    }
    return carried;
  }

 private:
  bool IsCommentOrLink(uint64_t key, const std::string& value) const {
    const auto& slotKeys = SlotIdKeys(tag_.MajorVersion);
    const bool comment = key == slotKeys[kComment];
    return (comment || key == slotKeys[kLink]) && !value.empty() && HasEmptyDescription(Captured(value), comment);
  }

  // Whether a frame goes among the other frames: any frame but a field's, and the day
  // and time of an unchanged year.
  bool IsOtherFrame(const std::string& id, bool yearUnchanged, const TID3v2& fields) const {
    const std::string_view id23 = IdInForm23(id, tag_.MajorVersion);
    if (id23 == "TDAT" || id23 == "TIME") return yearUnchanged;
    // A version 2.2 tag has no original artist: its "TOA" only stands in for the artist,
    // and becomes the original artist when there is none.
    if (id == "TOA") return fields.OrigArtist().empty();
    return !IsFieldFrameId(id23);
  }

  bool CanKeep(int64_t index) const {
    const OldFrame& frame = frames_[static_cast<size_t>(index)];
    return HasForm23(bytes_, frame.header, frame.dataPosition);
  }

  // Every frame with the slot's ID (for the comment and the link those with an empty
  // description) that can be kept, in version 2.3 form and in their old order.
  std::string OwnFrames(FrameSlot slot) {
    const uint64_t key = SlotIdKeys(tag_.MajorVersion)[slot];
    const bool described = slot == kComment || slot == kLink;
    std::string kept;
    for (size_t i = 0; i < frames_.size(); ++i) {
      const OldFrame& frame = frames_[i];
      if (frame.idKey != key || (described && !frame.commentOrLink)) continue;
      if (CanKeep(static_cast<int64_t>(i))) AppendForm23(bytes_, frame.header, frame.dataPosition, kept);
    }
    return kept;
  }

  bool HasFrame(std::string_view id) const {
    return std::any_of(frames_.begin(), frames_.end(), [&](const OldFrame& frame) { return frame.header.id == id; });
  }

  // The day and time of a "TDRC" date such as "2004-05-01T12:30" in the frames that a
  // version 2.3 tag dates a year with, "TDAT" (DDMM) and "TIME" (HHMM), each only when
  // the old tag has no such frame of its own. Seconds and time zones are not carried.
  std::string DayAndTime(const std::string& date) const {
    const auto digitsAt = [&](size_t position) {
      return position + 2 <= date.size() && platform::AllDecimalDigits(date.substr(position, 2));
    };
    std::string frames;
    if (!(date.size() >= 10 && date[4] == '-' && digitsAt(5) && date[7] == '-' && digitsAt(8))) return frames;
    if (!HasFrame("TDAT")) AppendFrame(frames, "TDAT", TextValue(platform::UnicodeText::FromAscii(date.substr(8, 2) + date.substr(5, 2))));
    if (date.size() >= 16 && date[10] == 'T' && digitsAt(11) && date[13] == ':' && digitsAt(14) && !HasFrame("TIME"))
      AppendFrame(frames, "TIME", TextValue(platform::UnicodeText::FromAscii(date.substr(11, 2) + date.substr(14, 2))));
    return frames;
  }

  TagInfo tag_;
  TagBytes bytes_;
  SlotSources sources_ = NoSources();
  std::vector<OldFrame> frames_;
};

// The frames that the new tag carries from the old tag of the file `reader` reads, whose
// header `header` holds; none when the file has no tag whose frames can be read. A
// failing read throws.
CarriedFrames CarryFrames(BufferedReader& reader, const TagInfo& header, const TID3v2& fields) {
  if (!HasReadableFrames(header)) return {};
  return OldTag(reader, header).Carry(fields);
}

// Puts the value of each frame to be written into its slot; an empty slot gives no
// frame, and neither does the slot of a field that keeps its old frames.
void FillSlots(const TID3v2& fields, const CarriedFrames& carried, TagInfo& tag) {
  for (const Id3v2FieldRow& row : kId3v2Fields) {
    if (carried.keepsOwnFrames[FieldIndex(row.field)]) continue;
    std::string& slot = tag.Frames[row.own];
    switch (row.rule) {
      case TextRule::Plain:
      case TextRule::Genre: slot = TextValue(fields.Text(row.field)); break;
      case TextRule::Comment: slot = CommentValue(fields.Text(Field::Comment)); break;
      // A link is ISO-8859-1 by the standard, and written in ASCII.
      case TextRule::Link:
        if (!fields.Text(Field::Link).empty())
          slot = DescribedValue{kLatin1, "", "", PercentEncodedLink(fields.Text(Field::Link))}.Compose();
        break;
      case TextRule::Track:
        if (fields.Track() > 0) slot = TextValue(platform::UnicodeText::FromAscii(std::to_string(fields.Track())));
        break;
    }
  }
  tag.Frames[kEditorMark] = TextValue(platform::UnicodeText::FromAscii(kEditorText));
}

int64_t NeededSize(const TagInfo& tag, const CarriedFrames& carried) {
  int64_t size = kTagHeaderSize + carried.Size();
  for (const std::string& value : tag.Frames)
    if (!value.empty()) size += kFrameHeaderSize + static_cast<int64_t>(value.size());
  return size;
}

// Sets the header fields, NeedRewrite and PaddingSize for a tag whose frames need
// `needed` bytes (header included). The old tag is written over in place when it has
// room, unless it is larger than 4096 bytes and would keep more than 1 MiB of padding;
// a rebuilt file gets a tag of 4096 bytes, or the needed size and 4096 bytes of padding
// when the frames need more.
void PlanTag(TagInfo& tag, int64_t needed) {
  const int64_t oldSize = TotalTagSize(tag);
  const bool hasRoom = HasTagID(tag) && oldSize >= needed;
  tag.NeedRewrite = !hasRoom || (oldSize > kUnjournaledTagSize && oldSize - needed > kLargestPaddingInPlace);
  if (!tag.NeedRewrite) {
    tag.PaddingSize = static_cast<int32_t>(oldSize - needed);
  } else if (needed <= kRebuiltTagSize) {
    tag.PaddingSize = static_cast<int32_t>(kRebuiltTagSize - needed);
  } else {
    tag.PaddingSize = static_cast<int32_t>(std::min(kRebuiltTagPadding, kTagHeaderSize + kLargestTagBody - needed));
  }
  const int64_t body = needed + tag.PaddingSize - kTagHeaderSize;
  std::copy_n("ID3", 3, tag.ID);
  tag.MajorVersion = 3;
  tag.Revision = 0;
  tag.Flags = 0;
  PutSyncsafeValue(static_cast<uint32_t>(body), tag.SizeBytes);
}

// The header; in slot order each slot's frame and the frames carried at its place, with
// the other carried frames before the last slot's frame ("TEDT"); then the padding.
std::string BuildTag(const TagInfo& tag, const CarriedFrames& carried) {
  std::string bytes;
  AppendHeader(bytes, tag);
  for (int slot = 0; slot < kFrameSlotCount; ++slot) {
    if (slot == kEditorMark) bytes += carried.others;
    if (!tag.Frames[slot].empty()) AppendFrame(bytes, FrameIDs23[slot], tag.Frames[slot]);
    bytes += carried.atSlot[slot];
  }
  bytes.append(static_cast<size_t>(tag.PaddingSize), '\0');
  return bytes;
}

// The new tag covers the old one byte for byte; the rest of the file is not touched. A
// tag of more than one page goes through the undo journal, so that a crash in the
// middle of its writing leaves the old tag or the new one.
void WriteInPlace(const std::string& fileName, const std::string& tagBytes) {
  if (static_cast<int64_t>(tagBytes.size()) > kUnjournaledTagSize) {
    platform::WriteThroughJournal(fileName, 0, tagBytes);
    return;
  }
  File file = File::Open(fileName, Access::ReadWrite);
  file.Write(tagBytes.data(), tagBytes.size());
  file.Close();
}

// The new tag followed by everything after the old one (from `oldTagEnd` on) goes into
// "name~", which then replaces the file in one step; until then the file is untouched.
// `original` is the file, open for reading.
void Rebuild(const std::string& fileName, File& original, int64_t oldTagEnd, const std::string& tagBytes) {
  platform::ReplacementFile replacement(fileName);
  original.Seek(oldTagEnd);
  replacement.Output().Write(tagBytes.data(), tagBytes.size());
  platform::CopyToEnd(original, replacement.Output());
  original.Close();
  replacement.Commit();
}

}  // namespace

bool TID3v2::Save(const std::string& fileName) const {
  return platform::Attempt(failure_, [&] {
    platform::RecoverInterruptedSave(fileName, platform::JournalUse::Changing);
    // One opening reads the old tag's header and the frames the new tag carries, and
    // serves the copy of a rebuild.
    File file = File::Open(fileName, Access::ReadOnly);
    TagInfo tag;
    CarriedFrames carried;
    {
      BufferedReader reader(file);
      id3v2::ReadHeader(reader, tag);
      carried = CarryFrames(reader, tag, *this);
    }
    // Where the audio begins: a tag that claims more than the file holds is left in front
    // of it.
    const int64_t oldTagEnd = HasTagID(tag) ? TotalTagSize(tag) : 0;
    FillSlots(*this, carried, tag);
    const int64_t needed = NeededSize(tag, carried);
    if (needed - kTagHeaderSize > kLargestTagBody) {
      platform::Refuse(fileName, "needs a larger ID3v2 tag than a tag header can declare",
                       platform::FailureReason::TooLarge);
    }
    PlanTag(tag, needed);
    const std::string tagBytes = BuildTag(tag, carried);
    if (tag.NeedRewrite) {
      Rebuild(fileName, file, oldTagEnd, tagBytes);
    } else {
      file.Close();
      WriteInPlace(fileName, tagBytes);
    }
  });
}

}  // namespace sonivert
