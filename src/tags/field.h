#pragma once

// The thirteen tag fields that the editor edits, one enumeration for every tag format
// and the editor alike. Each format says in a table of rows, one per field it stores,
// where the field lives in its tag (tags/id3v2_fields.h, tags/id3v1.h,
// tags/vorbis_fields.h).

#include <array>
#include <cstddef>
#include <string_view>

namespace sonivert {

// In the order in which the editor sets the fields of a tag (the track last, so that a
// track text that is no number leaves the others set).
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

// Every field, in the enumeration's order.
inline constexpr std::array<Field, kFieldCount> kAllFields = {
    Field::OrigArtist, Field::Title,     Field::Artist, Field::Album,    Field::Year,
    Field::Comment,    Field::Genre,     Field::Composer, Field::Encoder, Field::Copyright,
    Field::Link,       Field::Language,  Field::Track,
};

inline constexpr size_t FieldIndex(Field field) { return static_cast<size_t>(field); }

// The name the ID3v2 tag's getters give the field ("Title", "OrigArtist", ...).
inline constexpr std::string_view FieldName(Field field) {
  constexpr std::array<std::string_view, kFieldCount> kNames = {
      "OrigArtist", "Title",     "Artist", "Album",    "Year",     "Comment", "Genre",
      "Composer",   "Encoder",   "Copyright", "Link",  "Language", "Track",
  };
  return kNames[FieldIndex(field)];
}

// True when `rows`, a format's table, names every field of `fields` at most once; a
// format's table is checked with it at compile time.
template <typename Rows>
constexpr bool EachFieldAtMostOnce(const Rows& rows) {
  std::array<int, kFieldCount> seen{};
  for (const auto& row : rows)
    if (++seen[FieldIndex(row.field)] > 1) return false;
  return true;
}

}  // namespace sonivert
