#pragma once

// TOpus reads the stream facts and comments of an Ogg Opus file (RFC 7845) and writes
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
class TOpus : public VorbisCommentFields {
 public:
  TOpus() { Reset(); }

  void Reset();
  // True when the file's first Ogg packet is an Opus identification header followed by
  // an Opus comment header. Raises platform::FileOpenError when the file cannot be
  // opened for reading (and LastFailure tells it too).
  bool Load(const std::string& fileName);
  // The same from a file that is open already, whose interrupted save, if any, has been
  // undone; it raises nothing.
  bool Load(platform::BufferedReader& reader);
  // Writes the seven comment fields into the file: its comment header laid out anew on
  // as many pages as it needs, and the later pages renumbered, through "name~". Raises
  // platform::FileOpenError, as Load does, when the file cannot be opened for reading;
  // every other failure gives false.
  bool Save(const std::string& fileName) const;

  // Why the last Load or Save gave false; reason None after one that gave true.
  const platform::Failure& LastFailure() const { return failure_; }

  // True after a Load that gave true.
  bool Valid() const { return valid_; }
  // Seconds: the last granule position less the pre-skip, at 48 kHz; 0 when that is
  // not above 0.
  double Duration() const;
  // kbit/s: the bytes of the audio pages over the play time; 0 without a play time.
  uint32_t BitRate() const;

  // Stream facts of the last Load.
  int64_t FileSize;
  uint8_t ChannelCount;
  uint32_t InputSampleRate;  // Hz, as the identification header states it: playback is always at 48 kHz
  uint16_t PreSkip;          // samples at 48 kHz that a player drops at the start
  int64_t SampleCount;       // the last granule position: 0 when no last page was found
  int64_t AudioSize;         // bytes of the pages after the header pages
  int64_t LeadingTagSize;

  std::string VendorString;

 private:
  bool valid_;
  mutable platform::Failure failure_;
};

}  // namespace sonivert
