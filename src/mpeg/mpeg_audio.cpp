#include "mpeg/mpeg_audio.h"

#include <array>
#include <cmath>
#include <optional>

#include "platform/buffered_reader.h"
#include "platform/file.h"
#include "platform/outcome.h"
#include "platform/undo_journal.h"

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
  // Until a frame is found, the codes are the reserved or out-of-range ones that no
  // frame header gives: the version reads "MPEG ?", the channel mode "Unknown", and
  // the tables give a sample rate and bit rate of 0. (The layer code 0 is reserved too,
  // and reads "Layer ?".)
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
  std::optional<platform::File> file;
  if (!platform::Attempt(failure_, [&] { file.emplace(platform::OpenForReading(fileName)); })) return false;
  platform::BufferedReader reader(*file);
  return Load(reader);
}

bool TMPEGaudio::Load(platform::BufferedReader& reader) {
  Reset();
  const bool loaded = platform::Attempt(failure_, [&] { Analyse(reader); });
  // What was found before a failure stays when it holds a frame.
  if (!frame_.Detected) Reset();
  return loaded;
}

void TMPEGaudio::Analyse(platform::BufferedReader& reader) {
  // One reader serves both tags and the windows: the reads of the file's start (the
  // ID3v2 tag, the first window) share a block; the ID3v1 tag and the other windows
  // are read once each, straight, and leave the blocks to the readers of the other
  // kinds, which come after when the file is no MPEG audio. Most files have a Xing or
  // Info header, and their analysis reads only the 128 bytes of the ID3v1 tag at the
  // end. A tag that cannot be read fails the analysis for the tag's reason.
  // The ID3v2 tag's reading refuses a file of 2 GiB or more, so the size fits
  // FileLength's 32 bits.
  id3v2_.Read(reader);
  id3v1_.Read(reader);
  fileLength_ = static_cast<int32_t>(reader.Size());

  WindowBytes window;
  const int64_t audioStart = id3v2_.Size();
  const size_t firstRead = ReadWindow(reader, audioStart, window);
  FirstFrame found = FindFirstFrame(window);

  // Failing that, a window in the middle of the audio.
  if (!found.Frame.Detected && firstRead == window.size()) {
    window.fill(0);
    reader.Seek(audioStart + (fileLength_ - audioStart) / 2);
    reader.ReadUpTo(window.data(), window.size(), platform::Reading::Once);
    found = FindFirstFrame(window);
  }
  frame_ = found.Frame;
  if (frame_.Detected) vbr_ = found.VBR;

  if (frame_.Detected && !vbr_.Present) {
    const int tail = kSearchWindowSize + (id3v1_.Exists() ? kID3v1Size : 0);
    if (fileLength_ < tail) {
      platform::Refuse(reader.Name(), "ends before the window searched for its encoder",
                       platform::FailureReason::NotRecognised);
    }
    window.fill(0);
    reader.Seek(fileLength_ - tail);
    reader.ReadExact(window.data(), window.size(), platform::Reading::Once);
    encoder_ = FindEncoderTag(window, static_cast<uint16_t>(frame_.Length * kEncoderSearchFrames));
  }
}

std::string TMPEGaudio::Version() const { return TableText(kVersionTexts, frame_.VersionCode); }

std::string TMPEGaudio::Layer() const { return TableText(kLayerTexts, frame_.LayerCode); }

std::string TMPEGaudio::ChannelMode() const { return TableText(kChannelModeTexts, frame_.ModeCode); }

uint16_t TMPEGaudio::BitRate() const {
  // An Info header marks a constant-rate stream, whatever its frame count: the rate is
  // that of its frames, not of the header frame, which may be coded at another rate.
  if (IsInfoHeader(vbr_)) return vbr_.StreamBitRate;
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
  // A Xing or VBRI header without frames leaves the first frame's rate.
  const uint16_t bitRate = IsInfoHeader(vbr_) ? vbr_.StreamBitRate : TableBitRate(frame_);
  return static_cast<double>(audioBytes) / bitRate / 1000 * 8;
}

bool TMPEGaudio::Valid() const {
  const uint16_t bitRate = BitRate();
  return frame_.Detected && bitRate >= 8 && bitRate <= 448 && Duration() >= 0.1;
}

}  // namespace sonivert
