#pragma once

// Writing fields into a file: the fields set on the file's loaded tag and saved, and
// what came of it for that file; the group write's step for one file, which loads it
// first.

#include <string>

#include "editor/file_kind.h"
#include "editor/tag_fields.h"
#include "platform/failure.h"

namespace sonivert::editor {

enum class WriteResult {
  Written,
  Skipped,     // neither valid MPEG audio nor valid Ogg Vorbis
  NotWritten,  // the save failed, or the file could not be opened
};

struct WriteOutcome {
  WriteResult result = WriteResult::Skipped;
  // The kind of file whose class wrote or refused it; None where no class got to it.
  FileKind kind = FileKind::None;
  // Why the file was not written, as the format class or the file layer tells it
  // (reason None where it does not know).
  platform::Failure failure;
};

// Sets `fields` on a tag loaded from `fileName` and saves it there: an MP3 file's
// ID3v2 tag (its ID3v1 tag is never written), or an Ogg file's comments.
WriteOutcome SaveFields(const std::string& fileName, const FieldTexts& fields, TID3v2& tag);
// Raises platform::FileOpenError when the file cannot be opened.
WriteOutcome SaveFields(const std::string& fileName, const FieldTexts& fields, TOggVorbis& ogg);

// The group write's step for one file: loads it the editor's way and, for an MP3 or
// Ogg file, SaveFields. Each file is loaded right before it is written, so the fields
// without a text carry the file's own values into the write. A file that cannot be
// opened is not written, with the open's reason, and the group write goes on; a track
// text beyond a signed 32-bit integer raises platform::ConvertError before the file is
// written.
WriteOutcome WriteFields(const std::string& fileName, const FieldTexts& fields, TMPEGaudio& mpeg,
                         TOggVorbis& ogg);

}  // namespace sonivert::editor
