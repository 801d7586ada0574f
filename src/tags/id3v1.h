#pragma once

// The ID3v1 tag: the fixed block of 128 bytes that ends an MPEG audio file.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/failure.h"

namespace sonivert {

namespace platform {
class BufferedReader;
}

class TID3v1 {
 public:
  static constexpr uint8_t kVersion10 = 1;  // layout 1.0: a 30-byte comment
  static constexpr uint8_t kVersion11 = 2;  // layout 1.1: a 28-byte comment and a track
  static constexpr uint8_t kNoGenre = 255;

  TID3v1() { Reset(); }

  void Reset();
  // True when the last 128 bytes of the file could be read, tag or not.
  bool Load(const std::string& fileName);
  // The same from a file that is open already (the MPEG analysis reads both tags
  // through its one opening).
  bool Load(platform::BufferedReader& reader);
  // Writes the held tag as the last 128 bytes of the file: over a tag that is there,
  // or appended.
  bool Save(const std::string& fileName) const;
  // Removes the tag at the end of the file; true also when there is none.
  bool Remove(const std::string& fileName) const;

  // Why the last Load, Save or Remove gave false; reason None after one that gave true.
  const platform::Failure& LastFailure() const { return failure_; }

  bool Exists() const { return exists_; }
  uint8_t VersionID() const { return versionId_; }
  const std::string& Title() const { return title_; }
  const std::string& Artist() const { return artist_; }
  const std::string& Album() const { return album_; }
  const std::string& Year() const { return year_; }
  const std::string& Comment() const { return comment_; }
  uint8_t Track() const { return track_; }
  uint8_t GenreID() const { return genreId_; }
  // The name of GenreID in GenreNames; empty for 148 and above.
  std::string Genre() const;

  // The text setters strip trailing bytes 0 to 32, then keep at most 30 bytes
  // (4 for the year).
  void SetTitle(std::string_view value);
  void SetArtist(std::string_view value);
  void SetAlbum(std::string_view value);
  void SetYear(std::string_view value);
  void SetComment(std::string_view value);
  void SetTrack(uint8_t value) { track_ = value; }
  void SetGenreID(uint8_t value) { genreId_ = value; }

 private:
  // The body of both Loads; a failure throws.
  void ReadTag(platform::BufferedReader& reader);

  bool exists_;
  uint8_t versionId_;
  std::string title_;
  std::string artist_;
  std::string album_;
  std::string year_;
  std::string comment_;
  uint8_t track_;
  uint8_t genreId_;
  mutable platform::Failure failure_;
};

}  // namespace sonivert
