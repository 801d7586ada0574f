#pragma once

// TOggVorbis reads the stream facts and comments of an Ogg Vorbis file and writes
// the comments back.

#include <cstdint>
#include <string>

#include "platform/failure.h"
#include "tags/vorbis_fields.h"

namespace sonivert {

namespace platform {
class BufferedReader;
}

// The seven comment fields (VorbisCommentFields: Title, Artist, Album, Track, Date,
// Genre, Comment) are public members that callers assign directly.
class TOggVorbis : public VorbisCommentFields {
 public:
  TOggVorbis() { Reset(); }

  void Reset();
  // True when the file has an Ogg first page with a Vorbis identification header.
  // Raises platform::FileOpenError when the file cannot be opened for reading (and
  // LastFailure tells it too).
  bool Load(const std::string& fileName);
  // The same from a file that is open already, whose interrupted save, if any, has been
  // undone; it raises nothing.
  bool Load(platform::BufferedReader& reader);
  // Writes the seven comment fields into the file. Raises platform::FileOpenError, as
  // Load does, when the file cannot be opened for reading; every other failure gives
  // false.
  bool Save(const std::string& fileName) const;

  // Why the last Load, Save or Remove gave false; reason None after one that gave true.
  const platform::Failure& LastFailure() const { return failure_; }

  std::string ChannelMode() const;
  double Duration() const;   // seconds
  uint16_t BitRate() const;  // kbit/s
  bool Valid() const;

  // Stream facts of the last Load.
  int32_t FileSize;
  uint8_t ChannelCount;
  uint32_t SampleRate;      // Hz
  uint16_t BitRateNominal;  // kbit/s
  int64_t SampleCount;      // the last granule position: -1 when no packet ends on its page
  int32_t LeadingTagSize;

  std::string VendorString;

 private:
  mutable platform::Failure failure_;
};

}  // namespace sonivert
