/*
 * Reads and writes tag fields of both formats through one table of member pointers, so that a
 * field's names and accessors stand in a single row. FieldText and SetFields look up a row and
 * apply its pointer to the object. Track is the exception: it is a number, its row has no
 * pointers, and it is handled by name before any pointer is used.
 */
#include "editor/tag_fields.h"

#include "editor/track_rule.h"
#include "mpeg/mpeg_audio.h"

namespace sonivert::editor {

const std::array<TagField, kFieldCount> kTagFields = {{
    // Field, name, Ogg name, governed by select-all;
    //   ID3v2 getter and setter, TOggVorbis member.
    {Field::OrigArtist, "OrigArtist", "", false,
     &TID3v2::OrigArtist, &TID3v2::SetOrigArtist, nullptr},
    {Field::Title, "Title", "Title", true,
     &TID3v2::Title, &TID3v2::SetTitle, &TOggVorbis::Title},
    {Field::Artist, "Artist", "Artist", true,
     &TID3v2::Artist, &TID3v2::SetArtist, &TOggVorbis::Artist},
    {Field::Album, "Album", "Album", true,
     &TID3v2::Album, &TID3v2::SetAlbum, &TOggVorbis::Album},
    // Vorbis comments call the year the date.
    {Field::Year, "Year", "Date", true,
     &TID3v2::Year, &TID3v2::SetYear, &TOggVorbis::Date},
    {Field::Comment, "Comment", "Comment", true,
     &TID3v2::Comment, &TID3v2::SetComment, &TOggVorbis::Comment},
    {Field::Genre, "Genre", "Genre", true,
     &TID3v2::Genre, &TID3v2::SetGenre, &TOggVorbis::Genre},
    {Field::Composer, "Composer", "", true,
     &TID3v2::Composer, &TID3v2::SetComposer, nullptr},
    {Field::Encoder, "Encoder", "", true,
     &TID3v2::Encoder, &TID3v2::SetEncoder, nullptr},
    {Field::Copyright, "Copyright", "", true,
     &TID3v2::Copyright, &TID3v2::SetCopyright, nullptr},
    {Field::Link, "Link", "", true,
     &TID3v2::Link, &TID3v2::SetLink, nullptr},
    {Field::Language, "Language", "", true,
     &TID3v2::Language, &TID3v2::SetLanguage, nullptr},
    // A 16-bit number in both formats.
    {Field::Track, "Track", "Track", false,
     nullptr, nullptr, nullptr},
}};

// The enumerator's value is the index, unchecked, so the rows must stand in the order of Field; a
// misplaced row would silently read or write another field.
const TagField& RowOf(Field field) { return kTagFields[static_cast<size_t>(field)]; }

const TagField* FindField(std::string_view name) {
  for (const TagField& row : kTagFields)
    if (row.name == name) return &row;
  return nullptr;
}

const TagField* FindOggField(std::string_view oggName) {
  // MP3-only rows have an empty Ogg name, so without this test an empty search would match the
  // OrigArtist row.
  if (oggName.empty()) return nullptr;
  for (const TagField& row : kTagFields)
    if (row.oggName == oggName) return &row;
  return nullptr;
}

std::string FieldText(const TID3v2& tag, Field field) {
  const TagField& row = RowOf(field);
  // A track of 0 gives "0", not an empty text.
  return row.IsTrack() ? std::to_string(tag.Track()) : (tag.*row.id3v2Text)();
}

std::string FieldText(const TOggVorbis& ogg, Field field) {
  const TagField& row = RowOf(field);
  if (row.IsTrack()) return std::to_string(ogg.Track);
  // An MP3-only field such as Composer has a null member pointer here, so it reads as empty
  // instead of being dereferenced.
  return row.Mp3Only() ? std::string() : ogg.*row.oggText;
}

// Only the object that matches the kind is read; the other may hold a failed or earlier load.
std::string FieldText(FileKind kind, const TMPEGaudio& mpeg, const TOggVorbis& ogg, Field field) {
  switch (kind) {
    case FileKind::Mp3: return FieldText(mpeg.ID3v2(), field);
    case FileKind::Ogg: return FieldText(ogg, field);
    case FileKind::None: break;
  }
  return {};
}

void SetFields(const FieldTexts& texts, TID3v2& tag) {
  for (const TagField& row : kTagFields) {
    const std::optional<std::string>& text = texts[row.field];
    // An absent text leaves the field as it was, whereas a present but empty one is passed on and
    // replaces it.
    if (!text) continue;
    if (!row.IsTrack()) {
      (tag.*row.setId3v2Text)(*text);
    } else if (const auto track = TrackRuleValue(*text)) {
      // When TrackRuleValue gives no number, the tag keeps its present track.
      tag.SetTrack(static_cast<uint16_t>(*track));
    }
  }
}

void SetFields(const FieldTexts& texts, TOggVorbis& ogg) {
  for (const TagField& row : kTagFields) {
    const std::optional<std::string>& text = texts[row.field];
    // Texts for MP3-only fields are dropped silently, so one set of texts can serve files of both
    // kinds.
    if (!text || row.Mp3Only()) continue;
    if (!row.IsTrack()) {
      ogg.*row.oggText = *text;
    } else if (const auto track = TrackRuleValue(*text)) {
      ogg.Track = static_cast<uint16_t>(*track);
    }
  }
}

}  // namespace sonivert::editor
