#pragma once

// The thirteen tag fields as the editor's left column edits them: the fields to set,
// each as Unicode text (Track, a number in every format, as decimal text), the fields
// that the select-all box governs, and the names by which tagprobe calls them.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/unicode_text.h"
#include "tags/field.h"

namespace sonivert::editor {

using platform::UnicodeText;

// The fields to set, each as the user has it; a field without a text is left as it is.
struct FieldTexts {
  std::array<std::optional<UnicodeText>, kFieldCount> byField;

  std::optional<UnicodeText>& operator[](Field field) { return byField[FieldIndex(field)]; }
  const std::optional<UnicodeText>& operator[](Field field) const { return byField[FieldIndex(field)]; }
};

// Ticked and unticked by the select-all box of the group operations: every field but
// the original artist and the track.
constexpr bool GovernedBySelectAll(Field field) { return field != Field::OrigArtist && field != Field::Track; }

// A field that only MP3 files (their ID3v2 tag) have: one without a Vorbis comment.
bool Mp3Only(Field field);

// The field that the ID3v2 tag's getters call `name` ("Title", "OrigArtist", ...).
std::optional<Field> FieldNamed(std::string_view name);

// A text field of the ID3v1 tag whose text holds characters that the code page lacks:
// the tag holds them as '?'.
struct Misfit {
  Field field;
  std::u32string characters;
};
// The text fields among `texts` that the ID3v1 tag cannot hold as given, in its order.
std::vector<Misfit> Id3v1Misfits(const FieldTexts& texts);

}  // namespace sonivert::editor
