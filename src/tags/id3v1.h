#pragma once

// The ID3v1 tag: the fixed block of 128 bytes that ends an MPEG audio file.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/failure.h"
#include "tags/field.h"

namespace sonivert {

namespace platform {
class BufferedReader;
}

// How the ID3v1 tag stores a field.
enum class Id3v1Storage {
  Text,   // text in `width` bytes at `offset` of the block
  Track,  // the number in byte 126 (layout 1.1)
  Genre,  // the genre number in byte 127, shown as its name
};

struct Id3v1FieldRow {
  Field field;
  Id3v1Storage storage;
  size_t offset;  // in the 128-byte block
  size_t width;
};

// The fields of the ID3v1 tag, in the order of the window's ID3v1 column. The comment
// keeps only 28 of its 30 bytes when the tag has a track (layout 1.1).
inline constexpr std::array<Id3v1FieldRow, 7> kId3v1Fields = {{
    {Field::Title, Id3v1Storage::Text, 3, 30},
    {Field::Artist, Id3v1Storage::Text, 33, 30},
    {Field::Album, Id3v1Storage::Text, 63, 30},
    {Field::Year, Id3v1Storage::Text, 93, 4},
    {Field::Comment, Id3v1Storage::Text, 97, 30},
    {Field::Genre, Id3v1Storage::Genre, 127, 1},
    {Field::Track, Id3v1Storage::Track, 126, 1},
}};
static_assert(EachFieldAtMostOnce(kId3v1Fields));

// The row of a field the ID3v1 tag has; null for any other.
const Id3v1FieldRow* FindId3v1Row(Field field);

// The genre number rule: the number whose name in GenreNames is `name`, or kNoGenre.
uint8_t GenreIdOfName(std::string_view name);

class TID3v1 {
 public:
  static constexpr uint8_t kVersion10 = 1;  // layout 1.0: a 30-byte comment
  static constexpr uint8_t kVersion11 = 2;  // layout 1.1: a 28-byte comment and a track
  static constexpr uint8_t kNoGenre = 255;

  TID3v1() { Reset(); }

  void Reset();
  // True when the last 128 bytes of the file could be read, tag or not.
  bool Load(const std::string& fileName);
  // Load's reading from a file that is open already (the MPEG analysis reads both tags
  // through its one opening): a failure throws platform::FileError.
  void Read(platform::BufferedReader& reader);
  // Writes the held tag as the last 128 bytes of the file: over a tag that is there,
  // or appended.
  bool Save(const std::string& fileName) const;
  // Removes the tag at the end of the file; true also when there is none.
  bool Remove(const std::string& fileName) const;

  // Why the last Load, Save or Remove gave false; reason None after one that gave true.
  const platform::Failure& LastFailure() const { return failure_; }

  bool Exists() const { return exists_; }
  uint8_t VersionID() const { return versionId_; }
  // A text field's text (Title, Artist, Album, Year, Comment), and its setter, which
  // strips trailing bytes 0 to 32, then keeps at most the field's width in bytes (30, 4
  // for the year). The named getters and setters are these for one field.
  const std::string& Text(Field field) const { return texts_[FieldIndex(field)]; }
  void SetText(Field field, std::string_view value);

  const std::string& Title() const { return Text(Field::Title); }
  const std::string& Artist() const { return Text(Field::Artist); }
  const std::string& Album() const { return Text(Field::Album); }
  const std::string& Year() const { return Text(Field::Year); }
  const std::string& Comment() const { return Text(Field::Comment); }
  uint8_t Track() const { return track_; }
  uint8_t GenreID() const { return genreId_; }
  // The name of GenreID in GenreNames; empty for 148 and above.
  std::string Genre() const;

  void SetTitle(std::string_view value) { SetText(Field::Title, value); }
  void SetArtist(std::string_view value) { SetText(Field::Artist, value); }
  void SetAlbum(std::string_view value) { SetText(Field::Album, value); }
  void SetYear(std::string_view value) { SetText(Field::Year, value); }
  void SetComment(std::string_view value) { SetText(Field::Comment, value); }
  void SetTrack(uint8_t value) { track_ = value; }
  void SetGenreID(uint8_t value) { genreId_ = value; }

 private:
  bool exists_;
  uint8_t versionId_;
  // By Field; only the text fields' entries are used.
  std::array<std::string, kFieldCount> texts_;
  uint8_t track_;
  uint8_t genreId_;
  mutable platform::Failure failure_;
};

}  // namespace sonivert
