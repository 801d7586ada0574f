#pragma once

// TMPEGaudio analyses one MPEG audio file: both ID3 tags, the first confirmed audio
// frame, its Xing or VBRI header, the encoder signature, and whether the file is
// usable MPEG audio.

#include <cstdint>
#include <string>

#include "mpeg/frame_header.h"
#include "tags/id3v1.h"
#include "tags/id3v2.h"

namespace sonivert {

namespace platform {
class BufferedReader;
}

class TMPEGaudio {
 public:
  TMPEGaudio();
  TMPEGaudio(const TMPEGaudio&) = delete;
  TMPEGaudio& operator=(const TMPEGaudio&) = delete;

  // Resets the object and both tag objects.
  void Reset();
  // True when every read of the file succeeded, MPEG audio or not. Never raises.
  bool Load(const std::string& fileName);
  // The same from a file that is open already, whose interrupted save, if any, has been
  // undone.
  bool Load(platform::BufferedReader& reader);

  // Why the last Load, Save or Remove gave false; reason None after one that gave true.
  const platform::Failure& LastFailure() const { return failure_; }

  int32_t FileLength() const { return fileLength_; }
  const std::string& Encoder() const { return encoder_; }
  const VBRData& VBR() const { return vbr_; }
  const FrameInfo& Frame() const { return frame_; }
  TID3v1& ID3v1() { return id3v1_; }
  const TID3v1& ID3v1() const { return id3v1_; }
  TID3v2& ID3v2() { return id3v2_; }
  const TID3v2& ID3v2() const { return id3v2_; }

  std::string Version() const;
  std::string Layer() const;
  std::string ChannelMode() const;
  uint16_t BitRate() const;     // kbit/s
  uint16_t SampleRate() const;  // Hz
  double Duration() const;      // seconds
  bool Valid() const;

 private:
  // The body of Load; a failure throws.
  void Analyse(platform::BufferedReader& reader);

  int32_t fileLength_;
  std::string encoder_;
  VBRData vbr_;
  FrameInfo frame_;
  TID3v1 id3v1_;
  TID3v2 id3v2_;
  mutable platform::Failure failure_;
};

}  // namespace sonivert
