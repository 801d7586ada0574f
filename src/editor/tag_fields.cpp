#include "editor/tag_fields.h"

#include "tags/vorbis_fields.h"

namespace sonivert::editor {

bool Mp3Only(Field field) { return FindVorbisRow(field) == nullptr; }

std::optional<Field> FieldNamed(std::string_view name) {
  for (Field field : kAllFields)
    if (FieldName(field) == name) return field;
  return std::nullopt;
}

}  // namespace sonivert::editor
