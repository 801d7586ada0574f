#pragma once

// TOggVorbis reads the stream facts and comments of an Ogg Vorbis file and writes
// the comments back.

#include <cstdint>
#include <string>

#include "platform/failure.h"

namespace sonivert {

class TOggVorbis {
 public:
  TOggVorbis() { Reset(); }

  void Reset();
  // True when the file has an Ogg first page with a Vorbis identification header.
  // Raises platform::FileOpenError when the file cannot be opened for reading (and
  // LastFailure tells it too).
  bool Load(const std::string& fileName);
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

  // The comment fields, assigned directly by callers.
  std::string Title;
  std::string Artist;
  std::string Album;
  uint16_t Track;
  std::string Date;
  std::string Genre;
  std::string Comment;

  std::string VendorString;

 private:
  mutable platform::Failure failure_;
};

}  // namespace sonivert
