#include "tags/id3v2.h"

#include "platform/file.h"
#include "platform/codepage.h"
#include "platform/outcome.h"
#include "platform/text.h"
#include "platform/undo_journal.h"
#include "tags/id3v2_fields.h"
#include "tags/id3v2_frames.h"
#include "tags/id3v2_header.h"

namespace sonivert {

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

}  // namespace

void TID3v2::Reset() {
  exists_ = false;
  versionId_ = 0;
  size_ = 0;
  for (platform::UnicodeText& text : texts_) text = {};
  for (std::string& view : views_) view.clear();
  track_ = 0;
}

bool TID3v2::Load(const std::string& fileName) {
  Reset();
  return platform::Attempt(failure_, [&] {
    File file = platform::OpenForReading(fileName);
    BufferedReader reader(file);
    Read(reader);
  });
}

void TID3v2::Read(BufferedReader& reader) {
  Reset();
  TagInfo tag;
  id3v2::ReadHeader(reader, tag);
  if (!HasTagID(tag)) return;
  exists_ = true;
  versionId_ = tag.MajorVersion;
  size_ = TotalTagSize(tag);
  if (!HasReadableFrames(tag)) return;

  const SlotSources sources = CaptureFrames(reader, tag);
  for (const Id3v2FieldRow& row : kId3v2Fields) {
    const FieldReading reading = ReadField(row.field, tag, sources);
    if (row.rule == TextRule::Track) {
      track_ = reading.track;
    } else {
      texts_[FieldIndex(row.field)] = reading.text;
      views_[FieldIndex(row.field)] = reading.view;
    }
  }
}

void TID3v2::SetText(Field field, const platform::UnicodeText& text) {
  texts_[FieldIndex(field)] = text.Trimmed();
  views_[FieldIndex(field)] = platform::UnicodeToAnsi(texts_[FieldIndex(field)]);
}

void TID3v2::SetCodePageText(Field field, std::string_view value) {
  views_[FieldIndex(field)] = platform::TrimBytes(value);
  texts_[FieldIndex(field)] = platform::AnsiToUnicode(views_[FieldIndex(field)]);
}

}  // namespace sonivert
