/*
 * Answers questions about the tag fields by looking them up in the tables of the tag formats, so a
 * field's traits follow from its table row or the lack of one.
 */
#include "editor/tag_fields.h"

#include "platform/codepage.h"
#include "tags/id3v1.h"
#include "tags/vorbis_fields.h"

namespace sonivert::editor {

bool Mp3Only(Field field) { return FindVorbisRow(field) == nullptr; }

std::optional<Field> FieldNamed(std::string_view name) {
  for (Field field : kAllFields)
    if (FieldName(field) == name) return field;
  return std::nullopt;
}

std::vector<Misfit> Id3v1Misfits(const FieldTexts& texts) {
  std::vector<Misfit> misfits;
  for (const Id3v1FieldRow& row : kId3v1Fields) {
    // Rows not stored as text, and fields that are not being set, can't misfit.
    if (row.storage != Id3v1Storage::Text || !texts[row.field]) continue;
    std::u32string missing;
    // The converted text is dropped; only the characters it lost matter.
    platform::UnicodeToAnsi(*texts[row.field], &missing);
    // Each character once, in the order of the text.
    Misfit misfit{row.field, {}};
    for (char32_t character : missing)
      if (misfit.characters.find(character) == std::u32string::npos) misfit.characters.push_back(character);
    if (!misfit.characters.empty()) misfits.push_back(std::move(misfit));
  }
  return misfits;
}

}  // namespace sonivert::editor
