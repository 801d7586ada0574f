#pragma once

// FLAC fixtures for the tests of src/flac: files built block by block, files encoded by
// flac, and what independent readers (an own walk over the blocks, metaflac, mutagen,
// flac -t) find in a file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace sonivert::test {

// Block types of RFC 9639, section 8.1.
enum FlacBlockType { kStreamInfoBlock = 0, kPaddingBlock = 1, kApplicationBlock = 2, kSeekTableBlock = 3,
                     kCommentBlock = 4, kCueSheetBlock = 5, kPictureBlock = 6 };

struct FlacBlock {
  int type;
  std::string content;
};

// A block's header (the last-block flag, the type, the 24-bit length) and content.
std::string FlacBlockBytes(int type, bool last, const std::string& content);
// The 34 bytes of STREAMINFO; block and frame sizes of 4096 and 0 (unknown).
std::string StreamInfoContent(uint32_t sampleRate = 44100, int channels = 2, int bitsPerSample = 16,
                              uint64_t totalSamples = 441000);
// A VORBIS_COMMENT block's content: the vendor string, the entry count (the number of
// entries unless given) and the entries, without a framing bit.
std::string FlacCommentContent(const std::string& vendor, const std::vector<std::string>& entries,
                               std::optional<uint32_t> entryCount = std::nullopt);
// The leading bytes, "fLaC", the blocks in order with the last one marked last, and the
// audio.
std::string FlacFile(const std::vector<FlacBlock>& blocks, const std::string& audio = std::string(3000, '\xFF'),
                     const std::string& leading = "");

// A block as an independent walk finds it.
struct WalkedBlock {
  int type;
  bool last;
  std::string content;
  bool operator==(const WalkedBlock&) const = default;
};
// The blocks after "fLaC" at `start`, up to the one marked last; nothing when they do
// not parse.
std::optional<std::vector<WalkedBlock>> WalkFlacBlocks(const std::string& bytes, size_t start = 0);
// The bytes after the block marked last.
std::string FlacAudio(const std::string& bytes, size_t start = 0);
// The entries of the first comment block of such a walk: the vendor string, then the
// entries in file order.
std::vector<std::string> FlacComments(const std::vector<WalkedBlock>& blocks);

// Encodes a tone of `seconds` with flac and the given options and comments
// ("NAME=value", UTF-8). Fails the test when flac fails.
std::string EncodeFlac(const TempDir& dir, const std::string& name, double seconds, int sampleRate, int channels,
                       int bitsPerSample, const std::string& options, const std::vector<std::string>& comments);
// A picture file of `bytes` random bytes after a JPEG signature, for --picture.
std::string PictureFile(const TempDir& dir, const std::string& name, size_t bytes);

// The blocks as metaflac lists them, "TYPE length" each (the last one with " last"),
// in file order; fails the test when metaflac refuses the file.
std::vector<std::string> MetaflacBlocks(const std::string& file);
// The pictures as mutagen reads them: type, MIME type, description and an MD5 of the
// data, one line each in file order.
std::vector<std::string> MutagenPictures(const std::string& file);
// Whether `flac -t` finds the file sound (its frames decode and match the MD5 of
// STREAMINFO).
bool FlacTestPasses(const std::string& file);

}  // namespace sonivert::test
