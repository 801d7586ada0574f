// Writing the ID3v2 tag: the fields become a version 2.3 tag at the start of the file,
// written over the old tag when that has room (and is at most 4096 bytes), otherwise
// put in front of the audio in a rebuilt copy that replaces the file atomically.

#include <algorithm>

#include "platform/file.h"
#include "platform/outcome.h"
#include "platform/replacement_file.h"
#include "tags/id3v2.h"
#include "tags/id3v2_frames.h"
#include "tags/id3v2_text.h"

namespace sonivert {
namespace {

using platform::Access;
using platform::BufferedReader;
using platform::File;
using platform::FileError;
using namespace id3v2;

// A rebuilt tag takes this many bytes while its frames fit, so that later saves find
// room in place.
constexpr int64_t kRebuiltTagSize = 4096;
// The largest size that the four 7-bit size bytes of the tag header can declare.
constexpr int64_t kLargestTagBody = 0x0FFFFFFF;
constexpr char kEditorText[] = "Zelvora editor 00001";

// The value of a text frame of the written tag: encoding byte 0 (ISO-8859-1), then the
// text as held; none for an empty text.
std::string TextValue(const std::string& text) {
  return text.empty() ? std::string() : static_cast<char>(kLatin1) + text;
}

void AppendFrame(std::string& bytes, std::string_view id, const std::string& value) {
  AppendFrameHeader(bytes, {std::string(id), static_cast<uint32_t>(value.size())});
  bytes += value;
}

bool IsManaged(const std::string& id) {
  const auto& managed = SlotIdKeys(3);
  return std::find(managed.begin(), managed.end(), FrameIdKey(id)) != managed.end();
}

// The status flags of a version 2.4 frame in their version 2.3 places.
uint8_t StatusFlags23(uint8_t flags24) {
  constexpr struct {
    uint8_t bit24, bit23;
  } kPlaces[] = {
      {kTagAlterPreservation, kTagAlterPreservation23},
      {kFileAlterPreservation, kFileAlterPreservation23},
      {kReadOnlyFrame, kReadOnlyFrame23},
  };
  uint8_t flags23 = 0;
  for (const auto& place : kPlaces)
    if (flags24 & place.bit24) flags23 |= place.bit23;
  return flags23;
}

// The frames of the file's old tag that the fields do not cover (pictures, lyrics,
// user texts, private frames), as version 2.3 frames in their old order. A version 2.3
// frame is kept byte for byte; a version 2.4 frame only when it has no format flags,
// with a plain size and its status flags in their 2.3 places. Frames of a version 2.2
// tag or of an unsynchronised tag are not kept, nor is a frame that does not lie whole
// inside the tag or whose size is not a proper version 2.4 size. A failing read throws.
std::string KeptFrames(BufferedReader& reader, const TagInfo& old) {
  const int32_t oldSize = TotalTagSize(old);
  if (!HasTagID(old) || oldSize == 0 || (old.MajorVersion != 3 && old.MajorVersion != 4) ||
      (old.Flags & kUnsynchronisedTag) != 0)
    return {};

  std::string kept;
  WalkFrames(reader, old, [&](const FrameHeader& frame, int64_t dataPosition) {
    if (dataPosition + frame.dataSize > oldSize) return false;
    if (IsManaged(frame.id)) return true;
    FrameHeader header = frame;
    if (old.MajorVersion == 4) {
      if (frame.formatFlags != 0 || !frame.syncsafeSize) return true;
      header.statusFlags = StatusFlags23(frame.statusFlags);
    }
    AppendFrameHeader(kept, header);
    const size_t dataStart = kept.size();
    kept.resize(dataStart + frame.dataSize);
    reader.Seek(dataPosition);
    reader.ReadExact(kept.data() + dataStart, frame.dataSize);
    return true;
  });
  return kept;
}

// Puts the value of each frame to be written into its slot; an empty slot gives no frame.
void FillSlots(const TID3v2& fields, TagInfo& tag) {
  auto& slots = tag.Frames;
  slots[kTitle] = TextValue(fields.Title());
  slots[kArtist] = TextValue(fields.Artist());
  slots[kAlbum] = TextValue(fields.Album());
  if (fields.Track() > 0) slots[kTrack] = TextValue(std::to_string(fields.Track()));
  slots[kYear] = TextValue(fields.Year());
  slots[kGenre] = TextValue(fields.Genre());
  if (!fields.Comment().empty()) slots[kComment] = DescribedValue{kLatin1, "eng", "", fields.Comment()}.Compose();
  slots[kComposer] = TextValue(fields.Composer());
  slots[kEncoder] = TextValue(fields.Encoder());
  slots[kCopyright] = TextValue(fields.Copyright());
  slots[kLanguage] = TextValue(fields.Language());
  if (!fields.Link().empty()) slots[kLink] = DescribedValue{kLatin1, "", "", fields.Link()}.Compose();
  slots[kOrigArtist] = TextValue(fields.OrigArtist());
  slots[kEditorMark] = TextValue(kEditorText);
}

int64_t NeededSize(const TagInfo& tag, const std::string& keptFrames) {
  int64_t size = kTagHeaderSize + static_cast<int64_t>(keptFrames.size());
  for (const std::string& value : tag.Frames)
    if (!value.empty()) size += kFrameHeaderSize + static_cast<int64_t>(value.size());
  return size;
}

// Sets the header fields, NeedRewrite and PaddingSize for a tag whose frames need
// `needed` bytes (header included). The old tag is written over in place when it has
// room and is at most 4096 bytes; a rebuilt file gets a tag of 4096 bytes, or of
// exactly the needed size when the frames need more.
void PlanTag(TagInfo& tag, int64_t needed) {
  const int64_t oldSize = TotalTagSize(tag);
  tag.NeedRewrite = !HasTagID(tag) || oldSize < needed || oldSize > kRebuiltTagSize;
  tag.PaddingSize = static_cast<int32_t>(tag.NeedRewrite ? kRebuiltTagSize - needed : oldSize - needed);
  const int64_t total = tag.PaddingSize > 0 ? needed + tag.PaddingSize : needed;
  const int64_t body = total - kTagHeaderSize;
  std::copy_n("ID3", 3, tag.ID);
  tag.MajorVersion = 3;
  tag.Revision = 0;
  tag.Flags = 0;
  PutSyncsafeValue(static_cast<uint32_t>(body), tag.SizeBytes);
}

// The header, the managed frames in slot order with the kept frames before the last
// one ("TEDT"), then the padding.
std::string BuildTag(const TagInfo& tag, const std::string& keptFrames) {
  std::string bytes;
  AppendHeader(bytes, tag);
  for (int slot = 0; slot < kFrameSlotCount; ++slot) {
    if (slot == kEditorMark) bytes += keptFrames;
    if (!tag.Frames[slot].empty()) AppendFrame(bytes, FrameIDs23[slot], tag.Frames[slot]);
  }
  if (tag.PaddingSize > 0) bytes.append(static_cast<size_t>(tag.PaddingSize), '\0');
  return bytes;
}

// The new tag covers the old one byte for byte; the rest of the file is not touched.
void WriteInPlace(const std::string& fileName, const std::string& tagBytes) {
  platform::ClearAttributesBeforeSave(fileName, platform::UnclearedAttributes::Refuse);
  File file = File::Open(fileName, Access::ReadWrite);
  file.Write(tagBytes.data(), tagBytes.size());
  file.Close();
}

// The new tag followed by everything after the old one goes into "name~", which then
// replaces the file in one step; until then the file is untouched.
void Rebuild(const std::string& fileName, const std::string& tagBytes) {
  platform::ClearAttributesBeforeSave(fileName, platform::UnclearedAttributes::Refuse);
  File original = File::Open(fileName, Access::ReadOnly);
  TagInfo current;
  {
    BufferedReader reader(original);
    id3v2::ReadHeader(reader, current);
  }
  platform::ReplacementFile replacement(fileName);
  original.Seek(HasTagID(current) ? TotalTagSize(current) : 0);
  replacement.Output().Write(tagBytes.data(), tagBytes.size());
  platform::CopyToEnd(original, replacement.Output());
  original.Close();
  replacement.Commit();
}

}  // namespace

bool TID3v2::Save(const std::string& fileName) const {
  return platform::Attempt(failure_, [&] {
    TagInfo tag;
    std::string keptFrames;
    {
      File file = File::Open(fileName, Access::ReadOnly);
      BufferedReader reader(file);
      id3v2::ReadHeader(reader, tag);
      keptFrames = KeptFrames(reader, tag);
    }
    FillSlots(*this, tag);
    const int64_t needed = NeededSize(tag, keptFrames);
    if (needed - kTagHeaderSize > kLargestTagBody) {
      platform::Refuse(fileName, "needs a larger ID3v2 tag than a tag header can declare",
                       platform::FailureReason::TooLarge);
    }
    PlanTag(tag, needed);
    const std::string tagBytes = BuildTag(tag, keptFrames);
    if (tag.NeedRewrite) {
      Rebuild(fileName, tagBytes);
    } else {
      WriteInPlace(fileName, tagBytes);
    }
  });
}

}  // namespace sonivert
