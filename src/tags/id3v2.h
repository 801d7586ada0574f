#pragma once

// The ID3v2 tag at the start of an MPEG audio file: versions 2.2, 2.3 and 2.4 are
// read; the tag is always written as version 2.3.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/failure.h"

namespace sonivert {

namespace platform {
class BufferedReader;
}

// The 18 frame slots shared by reading and writing; slot n is index n - 1.
inline constexpr int kFrameSlotCount = 18;
extern const std::array<const char*, kFrameSlotCount> FrameIDs23;  // versions 2.3, 2.4, and the writer
extern const std::array<const char*, kFrameSlotCount> FrameIDs22;  // version 2.2

// The working record of one reading or writing. The first five fields are the 10
// header bytes in file order.
struct TagInfo {
  char ID[3] = {};
  uint8_t MajorVersion = 0;
  uint8_t Revision = 0;
  uint8_t Flags = 0;
  uint8_t SizeBytes[4] = {};
  int32_t FileSize = 0;
  // The value of each slot's frame, encoding byte first: on reading the first 500 bytes
  // of its data, on writing all of it. Empty for no frame.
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
  // The same from a file that is open already (the MPEG analysis reads both tags
  // through its one opening).
  bool Load(platform::BufferedReader& reader);
  // Writes the held fields as a version 2.3 tag: in place when the old tag has room,
  // otherwise by rebuilding the file.
  bool Save(const std::string& fileName) const;

  // Why the last Load, Save or Remove gave false; reason None after one that gave true.
  const platform::Failure& LastFailure() const { return failure_; }

  bool Exists() const { return exists_; }
  uint8_t VersionID() const { return versionId_; }
  int32_t Size() const { return size_; }
  const std::string& Title() const { return title_; }
  const std::string& Artist() const { return artist_; }
  const std::string& OrigArtist() const { return origArtist_; }
  const std::string& Album() const { return album_; }
  uint16_t Track() const { return track_; }
  const std::string& Year() const { return year_; }
  const std::string& Genre() const { return genre_; }
  const std::string& Comment() const { return comment_; }
  const std::string& Composer() const { return composer_; }
  const std::string& Encoder() const { return encoder_; }
  const std::string& Copyright() const { return copyright_; }
  const std::string& Language() const { return language_; }
  const std::string& Link() const { return link_; }

  // The text setters strip leading and trailing bytes 0 to 32.
  void SetTitle(std::string_view value);
  void SetArtist(std::string_view value);
  void SetOrigArtist(std::string_view value);
  void SetAlbum(std::string_view value);
  void SetTrack(uint16_t value) { track_ = value; }
  void SetYear(std::string_view value);
  void SetGenre(std::string_view value);
  void SetComment(std::string_view value);
  void SetComposer(std::string_view value);
  void SetEncoder(std::string_view value);
  void SetCopyright(std::string_view value);
  void SetLanguage(std::string_view value);
  void SetLink(std::string_view value);

 private:
  // The body of both Loads; a failure throws.
  void ReadTag(platform::BufferedReader& reader);

  bool exists_;
  uint8_t versionId_;
  int32_t size_;
  std::string title_;
  std::string artist_;
  std::string origArtist_;
  std::string album_;
  uint16_t track_;
  std::string year_;
  std::string genre_;
  std::string comment_;
  std::string composer_;
  std::string encoder_;
  std::string copyright_;
  std::string language_;
  std::string link_;
  mutable platform::Failure failure_;
};

}  // namespace sonivert
