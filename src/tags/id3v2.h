#pragma once

// The ID3v2 tag at the start of an MPEG audio file: versions 2.2, 2.3 and 2.4 are
// read; a save keeps a 2.4 or 2.3 tag in its version and writes any other as 2.3. Its
// fields are Unicode text, whole, with code-page views of them.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/failure.h"
#include "platform/unicode_text.h"
#include "tags/field.h"

namespace sonivert {

namespace platform {
class BufferedReader;
}

// The 18 frame slots shared by reading and writing; slot n is index n - 1.
inline constexpr int kFrameSlotCount = 18;
// Derived from the rows of the ID3v2 fields (tags/id3v2_fields.h).
extern const std::array<std::string_view, kFrameSlotCount> FrameIDs23;  // versions 2.3, 2.4, and the writer
extern const std::array<std::string_view, kFrameSlotCount> FrameIDs22;  // version 2.2

// The working record of one reading or writing. The first five fields are the 10
// header bytes in file order.
struct TagInfo {
  char ID[3] = {};
  uint8_t MajorVersion = 0;
  uint8_t Revision = 0;
  uint8_t Flags = 0;
  uint8_t SizeBytes[4] = {};
  int32_t FileSize = 0;
  // The value of each slot's frame, encoding byte first: all of its data (on reading,
  // the first 500 bytes where the file ends before the rest). Empty for no frame.
  std::array<std::string, kFrameSlotCount> Frames;
  bool NeedRewrite = false;
  int32_t PaddingSize = 0;
};


class TID3v2 {
 public:
  TID3v2() { Reset(); }

  void Reset();
  // True when the first 10 bytes could be read, tag or not.
  bool Load(const std::string& fileName);
  // Load's reading from a file that is open already (the MPEG analysis reads both tags
  // through its one opening): a failure throws platform::FileError.
  void Read(platform::BufferedReader& reader);
  // Writes the held fields into the file's tag, keeping every frame of the fields that
  // did not change and every other frame as it stands and in its place: in place when
  // the old tag has room, otherwise by rebuilding the file.
  bool Save(const std::string& fileName) const;

  // Why the last Load, Save or Remove gave false; reason None after one that gave true.
  const platform::Failure& LastFailure() const { return failure_; }

  bool Exists() const { return exists_; }
  uint8_t VersionID() const { return versionId_; }
  int32_t Size() const { return size_; }

  // A text field's text (any field but Track), whole, and its setter, which strips the
  // characters U+0000 to U+0020 at both ends.
  const platform::UnicodeText& Text(Field field) const { return texts_[FieldIndex(field)]; }
  void SetText(Field field, const platform::UnicodeText& text);

  // A text field in the code page, as the named getters and setters below have it: as
  // read, the view of the frame's first 500 bytes, a character that the code page lacks
  // as '?'; after SetText, the text converted. The setter replaces the text, stripping
  // the bytes 0 to 32 at both ends.
  const std::string& CodePageText(Field field) const { return views_[FieldIndex(field)]; }
  void SetCodePageText(Field field, std::string_view value);

  const std::string& Title() const { return CodePageText(Field::Title); }
  const std::string& Artist() const { return CodePageText(Field::Artist); }
  const std::string& OrigArtist() const { return CodePageText(Field::OrigArtist); }
  const std::string& Album() const { return CodePageText(Field::Album); }
  uint16_t Track() const { return track_; }
  const std::string& Year() const { return CodePageText(Field::Year); }
  const std::string& Genre() const { return CodePageText(Field::Genre); }
  const std::string& Comment() const { return CodePageText(Field::Comment); }
  const std::string& Composer() const { return CodePageText(Field::Composer); }
  const std::string& Encoder() const { return CodePageText(Field::Encoder); }
  const std::string& Copyright() const { return CodePageText(Field::Copyright); }
  const std::string& Language() const { return CodePageText(Field::Language); }
  const std::string& Link() const { return CodePageText(Field::Link); }

  void SetTitle(std::string_view value) { SetCodePageText(Field::Title, value); }
  void SetArtist(std::string_view value) { SetCodePageText(Field::Artist, value); }
  void SetOrigArtist(std::string_view value) { SetCodePageText(Field::OrigArtist, value); }
  void SetAlbum(std::string_view value) { SetCodePageText(Field::Album, value); }
  void SetTrack(uint16_t value) { track_ = value; }
  void SetYear(std::string_view value) { SetCodePageText(Field::Year, value); }
  void SetGenre(std::string_view value) { SetCodePageText(Field::Genre, value); }
  void SetComment(std::string_view value) { SetCodePageText(Field::Comment, value); }
  void SetComposer(std::string_view value) { SetCodePageText(Field::Composer, value); }
  void SetEncoder(std::string_view value) { SetCodePageText(Field::Encoder, value); }
  void SetCopyright(std::string_view value) { SetCodePageText(Field::Copyright, value); }
  void SetLanguage(std::string_view value) { SetCodePageText(Field::Language, value); }
  void SetLink(std::string_view value) { SetCodePageText(Field::Link, value); }

 private:
  bool exists_;
  uint8_t versionId_;
  int32_t size_;
  // By Field, each text and its code-page view; the entries of Track stay empty: its
  // number is track_.
  std::array<platform::UnicodeText, kFieldCount> texts_;
  std::array<std::string, kFieldCount> views_;
  uint16_t track_;
  mutable platform::Failure failure_;
};

}  // namespace sonivert
