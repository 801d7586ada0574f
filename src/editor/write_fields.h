#pragma once

// Writing fields into a file: what came of a save for that file, and the group write's
// step for one file, which loads it first.

#include <string>

#include "editor/file_kind.h"
#include "editor/tag_fields.h"
#include "platform/failure.h"

namespace sonivert::editor {

class Formats;

enum class WriteResult {
  Written,
  Skipped,     // of no kind the editor takes (FileKind None)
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

// The group write's step for one file: loads it the editor's way and sets `fields` on
// the tag of the window's left column (an MP3 file's ID3v2 tag, whose ID3v1 tag is never
// written, or the comments of an Ogg Vorbis, Ogg Opus or FLAC file) and saves it there. Each file is loaded right
// before it is written, so the fields without a text carry the file's own values into
// the write. A file that cannot be opened is not written, with the open's reason; a
// track text beyond a signed 32-bit integer raises platform::ConvertError before the
// file is written.
WriteOutcome WriteFields(const std::string& fileName, const FieldTexts& fields, Formats& formats);

}  // namespace sonivert::editor
