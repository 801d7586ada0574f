#pragma once

// Byte-level decoding of MPEG audio streams: frame headers, the first-frame search,
// Xing and VBRI headers, and the encoder signature at the end of a stream. Pure
// functions over a search window that the caller has filled.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace sonivert {

inline constexpr int kSearchWindowSize = 3458;
// Start offsets 0 to 1729 are tried by the first-frame search.
inline constexpr int kFrameSearchOffsets = 1730;
using SearchWindow = std::span<const uint8_t, kSearchWindowSize>;

// The first frame of a stream.
struct FrameInfo {
  bool Detected = false;
  int32_t Offset = 0;  // within the window that was searched
  uint16_t Length = 0;
  uint8_t HeaderBytes[4] = {};
  uint8_t VersionCode = 0;  // 0 MPEG 2.5, 1 reserved, 2 MPEG 2, 3 MPEG 1
  uint8_t LayerCode = 0;    // 0 reserved, 1 Layer III, 2 Layer II, 3 Layer I
  bool CrcProtected = false;
  uint16_t BitRateIndex = 0;
  uint16_t SampleRateIndex = 0;
  bool Padded = false;
  bool PrivateBit = false;
  uint8_t ModeCode = 0;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
  uint8_t ModeExtension = 0;
  bool CopyrightBit = false;
  bool OriginalBit = false;
  uint8_t EmphasisCode = 0;
};

// The Xing or VBRI header of the first frame. "Info" is the Xing header that LAME and
// ffmpeg write into a constant-bit-rate stream, with the same fields at the same places.
struct VBRData {
  bool Present = false;
  char Signature[4] = {};  // "Xing", "Info" or "VBRI"
  int32_t FrameCount = 0;
  int32_t ByteCount = 0;
  uint8_t Quality = 0;
  std::string EncoderTag;  // the 8 characters after a Xing or Info header's quality byte
  // Of an "Info" header only: the table bit rate of the frame after the header frame,
  // the rate of the whole stream. The header frame itself may be coded at another rate
  // (ffmpeg picks one that the header fits in). 0 for the other headers.
  uint16_t StreamBitRate = 0;
};

// Whether the header is an "Info" header, which marks a constant-bit-rate stream.
bool IsInfoHeader(const VBRData& vbr);

bool HeaderLooksValid(uint8_t h0, uint8_t h1, uint8_t h2, uint8_t h3);
// Stores HeaderBytes and the twelve header fields; leaves Detected, Offset and Length.
void ReadHeaderFields(uint8_t h0, uint8_t h1, uint8_t h2, uint8_t h3, FrameInfo& frame);

uint8_t SizeFactor(const FrameInfo& frame);       // samples per frame / 8
uint16_t TableBitRate(const FrameInfo& frame);    // kbit/s
uint16_t TableSampleRate(const FrameInfo& frame); // Hz
uint8_t PaddingBytes(const FrameInfo& frame);
uint8_t VbrHeaderOffset(const FrameInfo& frame);  // from the frame header's first byte
uint16_t FrameLength(const FrameInfo& frame);

// The four bytes at `offset` lie inside the window and look like a frame header.
bool HeaderAt(SearchWindow window, int offset);
VBRData ReadVbrHeader(SearchWindow window, int offset);

struct FirstFrame {
  FrameInfo Frame;
  VBRData VBR;
};
// The first start offset whose header is confirmed by a second header at the frame's
// length; its Xing, Info or VBRI header, with the stream's bit rate from that second
// header when it is an Info header.
FirstFrame FindFirstFrame(SearchWindow window);

// The "LAME" signature (8 characters) or "GOGO" nearest the end of the window, among
// the span + 1 eight-byte groups that end the window.
std::string FindEncoderTag(SearchWindow window, uint16_t span);

}  // namespace sonivert
