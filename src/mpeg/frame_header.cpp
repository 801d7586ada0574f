#include "mpeg/frame_header.h"

#include <cstring>
#include <utility>

#include "platform/little_endian.h"

namespace sonivert {
namespace {

constexpr uint8_t kVersion1 = 3;
constexpr uint8_t kLayer1 = 3;
constexpr uint8_t kModeMono = 3;

// Bit rates in kbit/s by version code, layer code and bit-rate index. MPEG 1 follows
// ISO/IEC 11172-3; MPEG 2 and 2.5 share the lower-sampling-frequency table of
// ISO/IEC 13818-3, in which Layers II and III share a column. Index 0 (free format),
// index 15, the reserved version and the reserved layer give 0.
constexpr uint16_t kLsfLayer1[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0};
constexpr uint16_t kLsfLayer23[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
constexpr uint16_t kMpeg1Layer1[16] = {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0};
constexpr uint16_t kMpeg1Layer2[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
constexpr uint16_t kMpeg1Layer3[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr uint16_t kNoBitRates[16] = {};

// Indexed [version code][layer code].
constexpr const uint16_t* kBitRates[4][4] = {
    {kNoBitRates, kLsfLayer23, kLsfLayer23, kLsfLayer1},       // MPEG 2.5
    {kNoBitRates, kNoBitRates, kNoBitRates, kNoBitRates},      // reserved
    {kNoBitRates, kLsfLayer23, kLsfLayer23, kLsfLayer1},       // MPEG 2
    {kNoBitRates, kMpeg1Layer3, kMpeg1Layer2, kMpeg1Layer1},   // MPEG 1
};

// Hz, indexed [version code][sample-rate index].
constexpr uint16_t kSampleRates[4][4] = {
    {11025, 12000, 8000, 0},
    {0, 0, 0, 0},
    {22050, 24000, 16000, 0},
    {44100, 48000, 32000, 0},
};

// Samples per frame / 8, indexed [MPEG 1][layer code]; the reserved layer has none.
constexpr uint8_t kSizeFactors[2][4] = {
    {0, 72, 144, 48},   // MPEG 2 and 2.5
    {0, 144, 144, 48},  // MPEG 1
};

// Bytes from the frame header to a Xing or VBRI header, indexed [MPEG 1][mono].
constexpr uint8_t kVbrHeaderOffsets[2][2] = {
    {21, 13},  // MPEG 2 and 2.5
    {36, 21},  // MPEG 1
};

uint32_t BigEndianAt(SearchWindow window, int offset) {
  return static_cast<uint32_t>(platform::GetBigEndian(window.data() + offset, 4));
}

bool BytesAt(SearchWindow window, int offset, const char (&text)[5]) {
  return std::memcmp(window.data() + offset, text, 4) == 0;
}

// True when `count` bytes from `offset` on lie inside the window.
bool InWindow(int offset, int count) { return offset >= 0 && offset <= kSearchWindowSize - count; }

}  // namespace

bool HeaderLooksValid(uint8_t h0, uint8_t h1, uint8_t h2, uint8_t h3) {
  FrameInfo frame;
  ReadHeaderFields(h0, h1, h2, h3, frame);
  return h0 == 0xFF && (h1 & 0xE0) == 0xE0 && frame.VersionCode != 1 && frame.LayerCode != 0 &&
         frame.BitRateIndex != 0 && frame.BitRateIndex != 15 && frame.SampleRateIndex != 3 &&
         frame.EmphasisCode != 2;
}

void ReadHeaderFields(uint8_t h0, uint8_t h1, uint8_t h2, uint8_t h3, FrameInfo& frame) {
  frame.HeaderBytes[0] = h0;
  frame.HeaderBytes[1] = h1;
  frame.HeaderBytes[2] = h2;
  frame.HeaderBytes[3] = h3;
  frame.VersionCode = (h1 >> 3) & 3;
  frame.LayerCode = (h1 >> 1) & 3;
  frame.CrcProtected = (h1 & 1) == 0;
  frame.BitRateIndex = h2 >> 4;
  frame.SampleRateIndex = (h2 >> 2) & 3;
  frame.Padded = (h2 >> 1) & 1;
  frame.PrivateBit = h2 & 1;
  frame.ModeCode = h3 >> 6;
  frame.ModeExtension = (h3 >> 4) & 3;
  frame.CopyrightBit = (h3 >> 3) & 1;
  frame.OriginalBit = (h3 >> 2) & 1;
  frame.EmphasisCode = h3 & 3;
}

// FrameInfo is a plain record that callers may also fill by hand, so every index is
// checked against its table.

uint8_t SizeFactor(const FrameInfo& frame) {
  if (frame.LayerCode > 3) return 0;
  return kSizeFactors[frame.VersionCode == kVersion1][frame.LayerCode];
}

uint16_t TableBitRate(const FrameInfo& frame) {
  if (frame.VersionCode > 3 || frame.LayerCode > 3 || frame.BitRateIndex > 15) return 0;
  return kBitRates[frame.VersionCode][frame.LayerCode][frame.BitRateIndex];
}

uint16_t TableSampleRate(const FrameInfo& frame) {
  if (frame.VersionCode > 3 || frame.SampleRateIndex > 3) return 0;
  return kSampleRates[frame.VersionCode][frame.SampleRateIndex];
}

uint8_t PaddingBytes(const FrameInfo& frame) {
  if (!frame.Padded) return 0;
  return frame.LayerCode == kLayer1 ? 4 : 1;
}

uint8_t VbrHeaderOffset(const FrameInfo& frame) {
  return kVbrHeaderOffsets[frame.VersionCode == kVersion1][frame.ModeCode == kModeMono];
}

uint16_t FrameLength(const FrameInfo& frame) {
  const uint32_t bitRate = TableBitRate(frame);
  const uint32_t sampleRate = TableSampleRate(frame);
  if (sampleRate == 0) return 0;
  uint32_t length;
  if (frame.LayerCode == kLayer1) {
    // A Layer I frame is made of slots of 4 bytes (ISO/IEC 11172-3, 2.4.3.1).
    length = 48 * bitRate * 1000 / sampleRate / 4 * 4;
  } else {
    length = SizeFactor(frame) * bitRate * 1000 / sampleRate;
  }
  return static_cast<uint16_t>(length + PaddingBytes(frame));
}

bool HeaderAt(SearchWindow window, int offset) {
  return InWindow(offset, 4) &&
         HeaderLooksValid(window[offset], window[offset + 1], window[offset + 2], window[offset + 3]);
}

bool IsInfoHeader(const VBRData& vbr) { return vbr.Present && std::memcmp(vbr.Signature, "Info", 4) == 0; }

VBRData ReadVbrHeader(SearchWindow window, int offset) {
  VBRData vbr;
  if (InWindow(offset, 128) && (BytesAt(window, offset, "Xing") || BytesAt(window, offset, "Info"))) {
    vbr.Present = true;
    std::memcpy(vbr.Signature, window.data() + offset, 4);
    vbr.FrameCount = static_cast<int32_t>(BigEndianAt(window, offset + 8));
    vbr.ByteCount = static_cast<int32_t>(BigEndianAt(window, offset + 12));
    vbr.Quality = window[offset + 119];
    vbr.EncoderTag.assign(reinterpret_cast<const char*>(window.data() + offset + 120), 8);
  } else if (InWindow(offset, 18) && BytesAt(window, offset, "VBRI")) {
    vbr.Present = true;
    std::memcpy(vbr.Signature, "VBRI", 4);
    vbr.Quality = window[offset + 9];
    vbr.ByteCount = static_cast<int32_t>(BigEndianAt(window, offset + 10));
    vbr.FrameCount = static_cast<int32_t>(BigEndianAt(window, offset + 14));
  }
  return vbr;
}

FirstFrame FindFirstFrame(SearchWindow window) {
  const auto frameAt = [&](int offset) {
    FrameInfo frame;
    ReadHeaderFields(window[offset], window[offset + 1], window[offset + 2], window[offset + 3], frame);
    return frame;
  };
  const uint8_t* const start = window.data();
  for (int p = 0; p < kFrameSearchOffsets; ++p) {
    // Every header begins with the byte 0xFF: the offsets before the next one are passed
    // at once (most of a window that holds no frame).
    const void* sync = std::memchr(start + p, 0xFF, static_cast<size_t>(kFrameSearchOffsets - p));
    if (!sync) break;
    p = static_cast<int>(static_cast<const uint8_t*>(sync) - start);
    if (!HeaderAt(window, p)) continue;
    FrameInfo frame = frameAt(p);
    const uint16_t length = FrameLength(frame);
    if (!HeaderAt(window, p + length)) continue;
    frame.Detected = true;
    frame.Offset = p;
    frame.Length = length;
    VBRData vbr = ReadVbrHeader(window, p + VbrHeaderOffset(frame));
    if (IsInfoHeader(vbr)) vbr.StreamBitRate = TableBitRate(frameAt(p + length));
    return {frame, std::move(vbr)};
  }
  return {};
}

std::string FindEncoderTag(SearchWindow window, uint16_t span) {
  constexpr int kLastGroup = kSearchWindowSize - 8;
  const int groups = span > kLastGroup ? kLastGroup : span;
  for (int i = 0; i <= groups; ++i) {
    const int g = kLastGroup - i;
    if (BytesAt(window, g, "LAME")) return std::string(reinterpret_cast<const char*>(window.data() + g), 8);
    if (BytesAt(window, g, "GOGO")) return "GOGO";
  }
  return {};
}

}  // namespace sonivert
