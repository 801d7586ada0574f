/*
 * Loads one file, sets the fields on its main tag and saves it, in that order; a file of no kind
 * leaves before anything is set.
 */
#include "editor/write_fields.h"

#include "editor/edited_file.h"
#include "platform/file.h"

namespace sonivert::editor {

WriteOutcome WriteFields(const std::string& fileName, const FieldTexts& fields, Formats& formats) {
  try {
    const std::unique_ptr<EditedFile> file = formats.Load(fileName);
    if (file->Kind() == FileKind::None) return {WriteResult::Skipped, FileKind::None, {}};
    EditedTag& tag = file->MainTag();
    tag.SetFields(fields);
    // Save's own outcome passes through unchanged.
    return tag.Save(fileName);
  } catch (const platform::FileOpenError& error) {
    return {WriteResult::NotWritten, FileKind::None, error.AsFailure()};
  }
}

}  // namespace sonivert::editor
