#pragma once

// The metadata of a FLAC stream (RFC 9639, section 8): after the marker "fLaC", blocks
// of a 4-byte header (the last-block flag, a 7-bit type and a 24-bit big-endian length)
// and their content, STREAMINFO first; the audio frames follow the block marked last.
// The header and STREAMINFO are decoded by pure functions from bytes the caller read;
// the walk reads the headers through a buffered reader and steps over the contents.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "platform/buffered_reader.h"

namespace sonivert::flac {

inline constexpr std::string_view kStreamMarker = "fLaC";

// Block types (RFC 9639, section 8.1).
enum BlockType : uint8_t {
  kStreamInfo = 0,
  kPadding = 1,
  kApplication = 2,
  kSeekTable = 3,
  kVorbisComment = 4,
  kCueSheet = 5,
  kPicture = 6,
  kForbiddenType = 127,  // would read as the start of a frame's sync code
};

inline constexpr int kBlockHeaderSize = 4;
inline constexpr uint8_t kLastBlockFlag = 0x80;
inline constexpr uint32_t kLargestBlockLength = 0xFFFFFF;  // 2^24 - 1, what 24 bits hold
inline constexpr uint32_t kStreamInfoLength = 34;

struct BlockHeader {
  uint8_t type = 0;
  bool last = false;
  uint32_t length = 0;  // of the content, below 2^24
};

BlockHeader DecodeBlockHeader(std::span<const uint8_t, kBlockHeaderSize> bytes);
std::array<uint8_t, kBlockHeaderSize> EncodeBlockHeader(const BlockHeader& header);

// The numbers of STREAMINFO (RFC 9639, section 8.2) that the editor shows.
struct StreamInfo {
  uint32_t SampleRate = 0;     // Hz, 20 bits
  uint8_t Channels = 0;        // 1 to 8
  uint8_t BitsPerSample = 0;   // 4 to 32
  uint64_t TotalSamples = 0;   // per channel, 36 bits; 0 when the encoder did not know it
};

StreamInfo DecodeStreamInfo(std::span<const uint8_t, kStreamInfoLength> bytes);

// A block as the walk found it.
struct Block {
  BlockHeader header;
  int64_t offset = 0;  // of its header
  int64_t ContentOffset() const { return offset + kBlockHeaderSize; }
  int64_t End() const { return ContentOffset() + header.length; }
};

// Why blocks do not parse as RFC 9639 lays them out.
enum class BlockProblem {
  None,
  PastTheEnd,     // a block's header or content runs past the end of the file
  ForbiddenType,  // a block of type 127
};

// What a refusal says of the problem, after the file's name; empty for None.
std::string_view ProblemText(BlockProblem problem);

// Reads the blocks from `offset` (just after the marker) on through `reader`, giving
// each one that lies whole in the file to `visit` in order, up to the one marked last,
// and tells what stopped the walk before that one. A read that fails throws
// platform::FileError.
BlockProblem WalkBlocks(platform::BufferedReader& reader, int64_t offset, const std::function<void(const Block&)>& visit);

}  // namespace sonivert::flac
