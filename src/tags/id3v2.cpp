#include "tags/id3v2.h"

#include "platform/file.h"
#include "platform/outcome.h"
#include "platform/text.h"
#include "platform/undo_journal.h"
#include "tags/id3v2_fields.h"
#include "tags/id3v2_frames.h"
#include "tags/id3v2_header.h"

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

// Fills the slots from the frames of the file's tag and gives the frame each slot's
// value came from. A failing read ends the walk; what the slots hold by then is kept.
SlotSources CaptureFrames(BufferedReader& reader, TagInfo& tag) {
  SlotSources sources = NoSources();
  try {
    TagBytes bytes(reader, tag);
    std::string value;
    int64_t index = 0;
    WalkFrames(bytes, [&](const FrameHeader& frame, int64_t dataPosition) {
      return CaptureFrame(bytes, tag, sources, frame, dataPosition, index++, value);
    });
  } catch (const FileError&) {
    // The fields come from the frames captured before the failure.
  }
  return sources;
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
  platform::RecoverInterruptedSave(fileName, platform::JournalUse::Reading);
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
  if (!HasReadableFrames(tag)) return;

  const SlotSources sources = CaptureFrames(reader, tag);
  const auto text = [&](Field field) { return ReadField(field, tag, sources).text; };
  title_ = text(Field::Title);
  artist_ = text(Field::Artist);
  origArtist_ = text(Field::OrigArtist);
  album_ = text(Field::Album);
  track_ = ReadField(Field::Track, tag, sources).track;
  year_ = text(Field::Year);
  genre_ = text(Field::Genre);
  comment_ = text(Field::Comment);
  composer_ = text(Field::Composer);
  encoder_ = text(Field::Encoder);
  copyright_ = text(Field::Copyright);
  language_ = text(Field::Language);
  link_ = text(Field::Link);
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
