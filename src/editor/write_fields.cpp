/*
 * Loads a file, sets the given fields on the tag of its kind and saves that tag. Both SaveFields
 * overloads report through OutcomeOfSave, and WriteFields adds the outcomes for skipped and
 * unopened files.
 */
#include "editor/write_fields.h"

#include "mpeg/mpeg_audio.h"
#include "platform/file.h"

namespace sonivert::editor {
namespace {

template <typename Format>
WriteOutcome OutcomeOfSave(bool saved, FileKind kind, const Format& format) {
  if (saved) return {WriteResult::Written, kind, {}};
  // The reason is fetched only here, after Save has run, so it belongs to that save.
  return {WriteResult::NotWritten, kind, format.LastFailure()};
}

}  // namespace

WriteOutcome SaveFields(const std::string& fileName, const FieldTexts& fields, TID3v2& tag) {
  SetFields(fields, tag);
  return OutcomeOfSave(tag.Save(fileName), FileKind::Mp3, tag);
}

WriteOutcome SaveFields(const std::string& fileName, const FieldTexts& fields, TOggVorbis& ogg) {
  SetFields(fields, ogg);
  return OutcomeOfSave(ogg.Save(fileName), FileKind::Ogg, ogg);
}

WriteOutcome WriteFields(const std::string& fileName, const FieldTexts& fields, TMPEGaudio& mpeg,
                         TOggVorbis& ogg) {
  // Spans the saves too, since the Ogg one can raise FileOpenError; a ConvertError passes on to
  // the caller.
  try {
    switch (LoadFile(fileName, mpeg, ogg)) {
      case FileKind::Mp3: return SaveFields(fileName, fields, mpeg.ID3v2());
      case FileKind::Ogg: return SaveFields(fileName, fields, ogg);
      case FileKind::None: break;
    }
  } catch (const platform::FileOpenError& error) {
    return {WriteResult::NotWritten, FileKind::None, error.AsFailure()};
  }
  return {WriteResult::Skipped, FileKind::None, {}};
}

}  // namespace sonivert::editor
