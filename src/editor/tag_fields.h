#pragma once

// The thirteen tag fields as the editor's left column edits them: the fields to set,
// each as tag text (Track, a number in every format, as decimal text), the fields that
// the select-all box governs, and the names by which tagprobe calls them.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "tags/field.h"

namespace sonivert::editor {

// The fields to set, each as tag text; a field without a text is left as it is.
struct FieldTexts {
  std::array<std::optional<std::string>, kFieldCount> byField;

  std::optional<std::string>& operator[](Field field) { return byField[FieldIndex(field)]; }
  const std::optional<std::string>& operator[](Field field) const { return byField[FieldIndex(field)]; }
};

// Ticked and unticked by the select-all box of the group operations: every field but
// the original artist and the track.
constexpr bool GovernedBySelectAll(Field field) { return field != Field::OrigArtist && field != Field::Track; }

// A field that only MP3 files (their ID3v2 tag) have: one without a Vorbis comment.
bool Mp3Only(Field field);

// The field that the ID3v2 tag's getters call `name` ("Title", "OrigArtist", ...).
std::optional<Field> FieldNamed(std::string_view name);

}  // namespace sonivert::editor
