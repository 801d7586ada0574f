#pragma once

// TFlac reads the stream facts and comments of a FLAC file (RFC 9639) and writes the
// comments back.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/failure.h"
#include "tags/vorbis_fields.h"

namespace sonivert {

namespace platform {
class BufferedReader;
}

// The seven comment fields (VorbisCommentFields: Title, Artist, Album, Track, Date,
// Genre, Comment) are public members that callers assign directly.
class TFlac : public VorbisCommentFields {
 public:
  TFlac() { Reset(); }

  void Reset();
  // True when the file begins, after any leading ID3v2 tag, with the FLAC stream marker
  // and a STREAMINFO block; so does a file whose later blocks do not parse, which a save
  // refuses. The journal of an interrupted save is acted on first. Raises
  // platform::FileOpenError when the file cannot be opened for reading (and LastFailure
  // tells it too).
  bool Load(const std::string& fileName);
  // The same from a file that is open already, whose interrupted save, if any, has been
  // undone; it raises nothing.
  bool Load(platform::BufferedReader& reader);
  // Writes the seven comment fields into the file's comment block, in place where the
  // blocks leave room, otherwise by rebuilding the file. Raises platform::FileOpenError,
  // as Load does, when the file cannot be opened for reading; every other failure gives
  // false.
  bool Save(const std::string& fileName) const;

  // Why the last Load or Save gave false; reason None after one that gave true.
  const platform::Failure& LastFailure() const { return failure_; }

  // True after a Load that gave true.
  bool Valid() const { return valid_; }
  // Seconds: the total samples over the sample rate; nothing when STREAMINFO gives 0
  // samples (the encoder did not know them) or a sample rate of 0.
  std::optional<double> Duration() const;
  // kbit/s: the bytes of the audio frames over the play time; 0 without a play time.
  uint32_t BitRate() const;

  // Stream facts of the last Load, from STREAMINFO (RFC 9639, section 8.2).
  int64_t FileSize;
  uint32_t SampleRate;  // Hz
  uint8_t ChannelCount;
  uint8_t BitsPerSample;
  uint64_t SampleCount;  // samples per channel; 0 when unknown
  int64_t AudioSize;     // bytes from the end of the metadata blocks to the end of the file
  int64_t LeadingTagSize;

  std::string VendorString;

 private:
  bool valid_;
  mutable platform::Failure failure_;
};

}  // namespace sonivert
