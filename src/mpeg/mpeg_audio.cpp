#include "mpeg/mpeg_audio.h"

#include <array>
#include <cmath>
#include <limits>

#include "platform/buffered_reader.h"
#include "platform/file.h"

namespace sonivert {
namespace {

constexpr int kID3v1Size = 128;
// Frame lengths searched for the encoder signature before the end of the stream.
constexpr int kEncoderSearchFrames = 5;

constexpr const char* kVersionTexts[] = {"MPEG 2.5", "MPEG ?", "MPEG 2", "MPEG 1"};
constexpr const char* kLayerTexts[] = {"Layer ?", "Layer III", "Layer II", "Layer I"};
constexpr const char* kChannelModeTexts[] = {"Stereo", "Joint Stereo", "Dual Channel", "Mono", "Unknown"};

template <size_t N>
std::string TableText(const char* const (&texts)[N], size_t index) {
  return texts[index < N ? index : N - 1];
}

using WindowBytes = std::array<uint8_t, kSearchWindowSize>;

// Reads up to a window's worth of bytes from `position` on into a cleared window;
// bytes past the end of the file stay zero. Returns the number of bytes read.
size_t ReadWindow(platform::BufferedReader& reader, int64_t position, WindowBytes& window) {
  window.fill(0);
  reader.Seek(position);
  return reader.ReadUpTo(window.data(), window.size());
}

}  // namespace

TMPEGaudio::TMPEGaudio() { Reset(); }

void TMPEGaudio::Reset() {
  fileLength_ = 0;
  encoder_.clear();
  vbr_ = VBRData();
  frame_ = FrameInfo();
  frame_.VersionCode = 1;
  frame_.SampleRateIndex = 3;
  frame_.ModeCode = 4;
  frame_.ModeExtension = 4;
  frame_.EmphasisCode = 2;
  id3v1_.Reset();
  id3v2_.Reset();
}

bool TMPEGaudio::Load(const std::string& fileName) {
  Reset();
  bool result = false;
  try {
    // One opening serves both tags and the windows: the reads of the file's start (the
    // ID3v2 tag, the first window) and of its end (the ID3v1 tag, the tail window)
    // share a block each.
    platform::File file = platform::File::Open(fileName, platform::Access::ReadOnly);
    platform::BufferedReader reader(file);
    if (id3v2_.LoadFrom(reader) && id3v1_.LoadFrom(reader)) {
      const int64_t size = reader.Size();
      // FileLength holds 32 bits: a larger file is not analysed, and ends as a file
      // without MPEG audio.
      if (size > std::numeric_limits<int32_t>::max()) throw platform::FileError("File too large: " + fileName);
      fileLength_ = static_cast<int32_t>(size);

      WindowBytes window;
      const int64_t audioStart = id3v2_.Size();
      const size_t firstRead = ReadWindow(reader, audioStart, window);
      FirstFrame found = FindFirstFrame(window);

      // Failing that, a window in the middle of the audio.
      if (!found.Frame.Detected && firstRead == window.size()) {
        ReadWindow(reader, audioStart + (fileLength_ - audioStart) / 2, window);
        found = FindFirstFrame(window);
      }
      frame_ = found.Frame;
      if (frame_.Detected) vbr_ = found.VBR;

      if (frame_.Detected && !vbr_.Present) {
        const int tail = kSearchWindowSize + (id3v1_.Exists() ? kID3v1Size : 0);
        window.fill(0);
        reader.Seek(fileLength_ - tail);  // fails before the start of a short file
        reader.ReadExact(window.data(), window.size());
        encoder_ = FindEncoderTag(window, static_cast<uint16_t>(frame_.Length * kEncoderSearchFrames));
      }
      result = true;
    }
  } catch (const platform::FileError&) {
    // What was found before the failure stays.
  }
  if (!frame_.Detected) Reset();
  return result;
}

std::string TMPEGaudio::Version() const { return TableText(kVersionTexts, frame_.VersionCode); }

std::string TMPEGaudio::Layer() const { return TableText(kLayerTexts, frame_.LayerCode); }

std::string TMPEGaudio::ChannelMode() const { return TableText(kChannelModeTexts, frame_.ModeCode); }

uint16_t TMPEGaudio::BitRate() const {
  if (vbr_.Present && vbr_.FrameCount > 0) {
    const double kbits = (static_cast<double>(vbr_.ByteCount) / vbr_.FrameCount - PaddingBytes(frame_)) *
                         TableSampleRate(frame_) / SizeFactor(frame_) / 1000;
    // Halves go to the even neighbour (the default rounding mode); the result keeps
    // the low 16 bits of the rounded value.
    return static_cast<uint16_t>(static_cast<int64_t>(std::nearbyint(kbits)));
  }
  return TableBitRate(frame_);
}

uint16_t TMPEGaudio::SampleRate() const { return TableSampleRate(frame_); }

double TMPEGaudio::Duration() const {
  if (!frame_.Detected) return 0;
  if (vbr_.Present && vbr_.FrameCount > 0) {
    return static_cast<double>(vbr_.FrameCount) * SizeFactor(frame_) * 8 / TableSampleRate(frame_);
  }
  const int64_t audioBytes = int64_t{fileLength_} - id3v2_.Size() - (id3v1_.Exists() ? kID3v1Size : 0) -
                             frame_.Offset;
  return static_cast<double>(audioBytes) / TableBitRate(frame_) / 1000 * 8;
}

bool TMPEGaudio::Valid() const {
  const uint16_t bitRate = BitRate();
  return frame_.Detected && bitRate >= 8 && bitRate <= 448 && Duration() >= 0.1;
}

}  // namespace sonivert
