/*
 * Converts block headers and STREAMINFO between bytes and structs, and walks the chain of metadata
 * blocks. The walk seeks to its own offset before each header, so a visitor may move the same
 * reader to look at a block's content.
 */
#include "flac/flac_blocks.h"

#include "platform/little_endian.h"

namespace sonivert::flac {

BlockHeader DecodeBlockHeader(std::span<const uint8_t, kBlockHeaderSize> bytes) {
  // The bytes 84 00 01 00 (hex) give type 4, last, with a length of 256.
  return {static_cast<uint8_t>(bytes[0] & ~kLastBlockFlag), (bytes[0] & kLastBlockFlag) != 0,
          static_cast<uint32_t>(platform::GetBigEndian(bytes.data() + 1, 3))};
}

std::array<uint8_t, kBlockHeaderSize> EncodeBlockHeader(const BlockHeader& header) {
  // Length bits above the lower 24 are dropped silently, so callers must keep to
  // kLargestBlockLength.
  return {static_cast<uint8_t>(header.type | (header.last ? kLastBlockFlag : 0)),
          static_cast<uint8_t>(header.length >> 16), static_cast<uint8_t>(header.length >> 8),
          static_cast<uint8_t>(header.length)};
}

StreamInfo DecodeStreamInfo(std::span<const uint8_t, kStreamInfoLength> bytes) {
  // After the block and frame sizes (10 bytes): the sample rate in 20 bits, the channels
  // less one in 3, the bits per sample less one in 5 and the total samples in 36.
  const uint64_t packed = platform::GetBigEndian(bytes.data() + 10, 8);
  StreamInfo info;
  info.SampleRate = static_cast<uint32_t>(packed >> 44);
  // Below the channel bits lie 5 + 36 = 41 others. A stored 1 means 2 channels, and a stored 15
  // below means 16 bits.
  info.Channels = static_cast<uint8_t>((packed >> 41 & 0x7) + 1);
  info.BitsPerSample = static_cast<uint8_t>((packed >> 36 & 0x1F) + 1);
  info.TotalSamples = packed & ((uint64_t{1} << 36) - 1);
  return info;
}

std::string_view ProblemText(BlockProblem problem) {
  switch (problem) {
    case BlockProblem::None: return {};
    case BlockProblem::PastTheEnd: return "has a metadata block that runs past its end";
    case BlockProblem::ForbiddenType: return "has a metadata block of the forbidden type 127";
  }
  return {};
}

BlockProblem WalkBlocks(platform::BufferedReader& reader, int64_t offset,
                        const std::function<void(const Block&)>& visit) {
  for (;;) {
    uint8_t bytes[kBlockHeaderSize];
    reader.Seek(offset);
    if (reader.ReadUpTo(bytes, sizeof bytes) != sizeof bytes) return BlockProblem::PastTheEnd;
    const Block block{DecodeBlockHeader(bytes), offset};
    if (block.header.type == kForbiddenType) return BlockProblem::ForbiddenType;
    // Tested before the visit, so visitors get whole blocks only; one ending exactly at the file's
    // end passes.
    if (block.End() > reader.Size()) return BlockProblem::PastTheEnd;
    visit(block);
    if (block.header.last) return BlockProblem::None;
    // Even an empty block moves the offset on by 4 bytes, so the loop ends.
    offset = block.End();
  }
}

}  // namespace sonivert::flac
