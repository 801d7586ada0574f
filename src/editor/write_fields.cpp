#include "editor/write_fields.h"

#include "mpeg/mpeg_audio.h"

namespace sonivert::editor {
namespace {

template <typename Format>
WriteOutcome OutcomeOfSave(bool saved, const Format& format) {
  if (saved) return {WriteResult::Written, {}};
  return {WriteResult::NotWritten, format.LastFailure()};
}

}  // namespace

WriteOutcome SaveFields(const std::string& fileName, const FieldTexts& fields, TID3v2& tag) {
  SetFields(fields, tag);
  return OutcomeOfSave(tag.Save(fileName), tag);
}

WriteOutcome SaveFields(const std::string& fileName, const FieldTexts& fields, TOggVorbis& ogg) {
  SetFields(fields, ogg);
  return OutcomeOfSave(ogg.Save(fileName), ogg);
}

WriteOutcome WriteFields(const std::string& fileName, const FieldTexts& fields, TMPEGaudio& mpeg,
                         TOggVorbis& ogg) {
  switch (LoadFile(fileName, mpeg, ogg)) {
    case FileKind::Mp3: return SaveFields(fileName, fields, mpeg.ID3v2());
    case FileKind::Ogg: return SaveFields(fileName, fields, ogg);
    case FileKind::None: break;
  }
  return {WriteResult::Skipped, {}};
}

}  // namespace sonivert::editor
