#pragma once

// The thirteen tag fields that the editor's left column edits, as one table: for each
// field its name, where the ID3v2 tag and TOggVorbis keep it, and whether the
// select-all box governs it. Every field is read and set as tag text through the
// table; Track, a 16-bit number in both formats, as decimal text.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "editor/file_kind.h"
#include "ogg/ogg_vorbis.h"
#include "tags/id3v2.h"

namespace sonivert::editor {

// In the order of the table, which is the order in which the fields are set.
enum class Field {
  OrigArtist,
  Title,
  Artist,
  Album,
  Year,
  Comment,
  Genre,
  Composer,
  Encoder,
  Copyright,
  Link,
  Language,
  Track,
};
inline constexpr size_t kFieldCount = 13;

struct TagField {
  Field field;
  // The name the ID3v2 tag gives the field, and the name of its TOggVorbis member;
  // the second is empty for a field that only MP3 files have.
  std::string_view name;
  std::string_view oggName;
  // Ticked and unticked by the select-all box of the group operations.
  bool selectAll;
  // A text field's ID3v2 getter and setter and its TOggVorbis member (null where MP3
  // only); all three null for Track.
  const std::string& (TID3v2::*id3v2Text)() const;
  void (TID3v2::*setId3v2Text)(std::string_view);
  std::string TOggVorbis::*oggText;

  bool Mp3Only() const { return oggName.empty(); }
  bool IsTrack() const { return field == Field::Track; }
};

extern const std::array<TagField, kFieldCount> kTagFields;

// The table's row of a field.
const TagField& RowOf(Field field);
// The row of the field that the ID3v2 tag, or TOggVorbis, calls `name`; null when none.
const TagField* FindField(std::string_view name);
const TagField* FindOggField(std::string_view oggName);

// A field's value as tag text, Track in decimal. An Ogg file has no MP3-only field: it
// reads empty; so does every field of a file of neither kind.
std::string FieldText(const TID3v2& tag, Field field);
std::string FieldText(const TOggVorbis& ogg, Field field);
std::string FieldText(FileKind kind, const TMPEGaudio& mpeg, const TOggVorbis& ogg, Field field);

// The fields to set, each as tag text; a field without a text is left as it is.
struct FieldTexts {
  std::array<std::optional<std::string>, kFieldCount> byField;

  std::optional<std::string>& operator[](Field field) {
    return byField[static_cast<size_t>(field)];
  }
  const std::optional<std::string>& operator[](Field field) const {
    return byField[static_cast<size_t>(field)];
  }
};

// Sets the fields that have a text, in the table's order: a text through its ID3v2
// setter (which strips it) or whole into its TOggVorbis member (the writer strips it
// there), and Track by the track rule, 16 bits: a text that does not count leaves the
// number as it is, and digits beyond a signed 32-bit integer raise
// platform::ConvertError, after the fields before Track have been set. An Ogg file
// takes no MP3-only field.
void SetFields(const FieldTexts& texts, TID3v2& tag);
void SetFields(const FieldTexts& texts, TOggVorbis& ogg);

}  // namespace sonivert::editor
