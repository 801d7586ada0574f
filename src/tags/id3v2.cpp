#include "tags/id3v2.h"

#include <algorithm>

#include "platform/file.h"
#include "platform/outcome.h"
#include "platform/text.h"
#include "tags/id3v2_frames.h"
#include "tags/id3v2_header.h"
#include "tags/id3v2_text.h"

namespace sonivert {

// "TOPE" fills two slots: the original artist, and the stand-in for an empty artist.
const std::array<const char*, kFrameSlotCount> FrameIDs23 = {
    "TIT2", "TPE1", "TALB", "TRCK", "TYER", "TCON", "COMM", "TCOM", "TENC",
    "TCOP", "TLAN", "WXXX", "TDRC", "TOPE", "TIT1", "TOAL", "TOPE", "TEDT",
};

// The last two slots keep their four-character IDs, which no three-character ID of
// version 2.2 matches: a version 2.2 tag fills neither.
const std::array<const char*, kFrameSlotCount> FrameIDs22 = {
    "TT2", "TP1", "TAL", "TRK", "TYE", "TCO", "COM", "TCM", "TEN",
    "TCR", "TLA", "WXX", "TOR", "TOA", "TT1", "TOT", "TOPE", "TEDT",
};

namespace {

using platform::Access;
using platform::BufferedReader;
using platform::File;
using platform::FileError;
using namespace id3v2;

// Of a frame's data, this many bytes make the value that the slots hold.
constexpr size_t kFrameValueSize = 500;
// The highest text encoding byte.
constexpr unsigned char kLastEncoding = kUtf8;

// Where a frame's data starts and how it is stored, from its format flags. Version 2.4
// puts a group byte and a data-length indicator before the data and may unsynchronise
// it; compressed, encrypted or undefined flags make the data unusable as it stands.
// Version 2.3 marks compression with 0x80.
struct DataLayout {
  bool usable = true;
  size_t prefix = 0;
  bool unsynchronised = false;
};

DataLayout LayoutOf(uint8_t version, uint8_t flags) {
  DataLayout layout;
  if (version == 3) {
    layout.usable = (flags & kCompressedFrame23) == 0;
  } else if (version == 4) {
    layout.usable = (flags & (kCompressedFrame | kEncryptedFrame | kUndefinedFormatFlags24)) == 0;
    layout.prefix = ((flags & kGroupedFrame) ? 1 : 0) + ((flags & kDataLengthIndicator) ? 4 : 0);
    layout.unsynchronised = (flags & kUnsynchronisedFrame) != 0;
  }
  return layout;
}

// Every FF 00 pair becomes FF.
void Resynchronise(std::string& bytes) {
  size_t kept = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    bytes[kept++] = bytes[i];
    if (static_cast<unsigned char>(bytes[i]) == 0xFF && i + 1 < bytes.size() && bytes[i + 1] == 0) ++i;
  }
  bytes.resize(kept);
}

bool TakenByASlot(const TagInfo& tag, uint64_t idKey) {
  const auto& keys = SlotIdKeys(tag.MajorVersion);
  return std::find(keys.begin(), keys.end(), idKey) != keys.end();
}

void OfferToSlots(TagInfo& tag, uint64_t idKey, const std::string& value) {
  if (static_cast<unsigned char>(value[0]) > kLastEncoding) return;
  const auto& keys = SlotIdKeys(tag.MajorVersion);
  for (int slot = 0; slot < kFrameSlotCount; ++slot)
    if (keys[slot] == idKey) tag.Frames[slot] = value;
}

// Reads the frame's value (the first 500 bytes of its data, filled up with zero bytes)
// into the slots, using `value` as working room. A frame that no slot takes is passed
// over unread. False when the file ends before the bytes to be read.
bool CaptureFrame(BufferedReader& reader, TagInfo& tag, const FrameHeader& frame, int64_t dataPosition,
                  std::string& value) {
  const DataLayout layout = LayoutOf(tag.MajorVersion, frame.formatFlags);
  if (!layout.usable || frame.dataSize < layout.prefix) return true;
  // Unsynchronised data may need two raw bytes for each byte of the value.
  const size_t wanted = layout.prefix + (layout.unsynchronised ? 2 : 1) * kFrameValueSize;
  const size_t count = std::min<size_t>(frame.dataSize, wanted);
  if (dataPosition + static_cast<int64_t>(count) > reader.Size()) return false;
  const uint64_t idKey = FrameIdKey(frame.id);
  if (!TakenByASlot(tag, idKey)) return true;

  value.resize(count);
  reader.Seek(dataPosition);
  reader.ReadExact(value.data(), count);
  value.erase(0, layout.prefix);
  if (layout.unsynchronised) Resynchronise(value);
  value.resize(kFrameValueSize, '\0');
  OfferToSlots(tag, idKey, value);
  return true;
}

// Fills the slots from the frames of the file's tag. A failing read ends the walk; what
// the slots hold by then is kept.
void CaptureFrames(BufferedReader& reader, TagInfo& tag) {
  try {
    std::string value;
    WalkFrames(reader, tag, [&](const FrameHeader& frame, int64_t dataPosition) {
      return CaptureFrame(reader, tag, frame, dataPosition, value);
    });
  } catch (const FileError&) {
    // The fields come from the frames captured before the failure.
  }
}

// The "TRCK" rule: the integer conversion (decimal, or hexadecimal after "$" or "0x",
// blanks before it allowed) of the text before the first "/", in its low 16 bits; 0
// when the conversion fails.
uint16_t TrckTrackNumber(std::string_view text) {
  int32_t value;
  if (!platform::TryStrToInt(platform::BeforeFirstSlash(text), value)) return 0;
  return static_cast<uint16_t>(value);
}

// A genre such as "(17)Rock" is named by what follows the last ")".
std::string GenreName(const std::string& text) {
  const size_t close = text.rfind(')');
  return close == std::string::npos ? text : text.substr(close + 1);
}

std::string FirstNonEmpty(const std::string& first, const std::string& second) {
  return first.empty() ? second : first;
}

std::string Stripped(std::string_view value) { return std::string(platform::TrimBytes(value)); }

}  // namespace

void TID3v2::Reset() {
  exists_ = false;
  versionId_ = 0;
  size_ = 0;
  title_.clear();
  artist_.clear();
  origArtist_.clear();
  album_.clear();
  track_ = 0;
  year_.clear();
  genre_.clear();
  comment_.clear();
  composer_.clear();
  encoder_.clear();
  copyright_.clear();
  language_.clear();
  link_.clear();
}

bool TID3v2::Load(const std::string& fileName) {
  Reset();
  return platform::Attempt(failure_, [&] {
    File file = File::Open(fileName, Access::ReadOnly);
    BufferedReader reader(file);
    ReadTag(reader);
  });
}

bool TID3v2::Load(BufferedReader& reader) {
  return platform::Attempt(failure_, [&] { ReadTag(reader); });
}

void TID3v2::ReadTag(BufferedReader& reader) {
  Reset();
  TagInfo tag;
  id3v2::ReadHeader(reader, tag);
  if (!HasTagID(tag)) return;
  exists_ = true;
  versionId_ = tag.MajorVersion;
  size_ = TotalTagSize(tag);
  if (versionId_ < 2 || versionId_ > 4 || size_ == 0) return;

  CaptureFrames(reader, tag);
  const auto text = [&](FrameSlot slot) { return DecodeText(tag.Frames[slot]); };
  title_ = FirstNonEmpty(text(kTitle), text(kTitleFallback));
  artist_ = FirstNonEmpty(text(kArtist), text(kArtistFallback));
  origArtist_ = text(kOrigArtist);
  album_ = FirstNonEmpty(text(kAlbum), text(kAlbumFallback));
  track_ = TrckTrackNumber(text(kTrack));
  year_ = FirstNonEmpty(text(kYear), text(kYearFallback).substr(0, 4));
  genre_ = GenreName(text(kGenre));
  comment_ = DecodeDescribedText(tag.Frames[kComment], true);
  composer_ = text(kComposer);
  encoder_ = text(kEncoder);
  copyright_ = text(kCopyright);
  language_ = text(kLanguage);
  link_ = DecodeDescribedText(tag.Frames[kLink], false);
}

void TID3v2::SetTitle(std::string_view value) { title_ = Stripped(value); }
void TID3v2::SetArtist(std::string_view value) { artist_ = Stripped(value); }
void TID3v2::SetOrigArtist(std::string_view value) { origArtist_ = Stripped(value); }
void TID3v2::SetAlbum(std::string_view value) { album_ = Stripped(value); }
void TID3v2::SetYear(std::string_view value) { year_ = Stripped(value); }
void TID3v2::SetGenre(std::string_view value) { genre_ = Stripped(value); }
void TID3v2::SetComment(std::string_view value) { comment_ = Stripped(value); }
void TID3v2::SetComposer(std::string_view value) { composer_ = Stripped(value); }
void TID3v2::SetEncoder(std::string_view value) { encoder_ = Stripped(value); }
void TID3v2::SetCopyright(std::string_view value) { copyright_ = Stripped(value); }
void TID3v2::SetLanguage(std::string_view value) { language_ = Stripped(value); }
void TID3v2::SetLink(std::string_view value) { link_ = Stripped(value); }

}  // namespace sonivert
