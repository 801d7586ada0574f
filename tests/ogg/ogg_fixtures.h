#pragma once

// Ogg Vorbis fixtures for the tests of src/ogg: small Ogg Vorbis files built byte by
// byte, files encoded by oggenc, and an independent walk over the pages of a file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace sonivert::test {

// The Ogg page checksum, computed bit by bit (independently of the table in src/ogg).
uint32_t ReferenceOggChecksum(std::string page);

// An Ogg page holding the packets whole, with a valid checksum.
std::string OggPage(uint8_t headerType, int64_t granule, uint32_t sequence, const std::vector<std::string>& packets);

// A comment header packet: the byte 3, "vorbis", the vendor string, the entry count
// (the number of entries unless given) and the entries, then the framing byte.
std::string CommentPacket(const std::string& vendor, const std::vector<std::string>& entries,
                          std::optional<uint32_t> entryCount = std::nullopt);

// A small Ogg Vorbis file: the leading bytes, a first page with the identification
// header, a second page with the comment packet and a stand-in setup packet, and a last
// page with `granule`.
struct VorbisFileLayout {
  std::string leading;
  uint8_t channels = 2;
  uint32_t sampleRate = 44100;
  int32_t nominalBitRate = 128000;
  std::string commentPacket = CommentPacket("Enc", {});
  std::string setupPacket = std::string(300, 'S');
  int64_t granule = 441000;
  std::string audio = std::string(2000, 'A');
};
std::string VorbisFile(const VorbisFileLayout& layout);

// A 10-byte ID3v2 header whose size bytes are `size` (most significant first).
std::string Id3v2Header(std::initializer_list<int> size, int flags = 0);

// One page of a file as the walk found it.
struct PageSpan {
  size_t offset;
  size_t length;
  bool checksumValid;
};
// The pages from `start` to the end of the bytes; empty when the bytes there are not a
// sequence of whole pages.
std::vector<PageSpan> WalkPages(const std::string& bytes, size_t start = 0);

// The entries of the comment packet at the start of the second page from `start`.
struct CommentContent {
  std::string vendor;
  std::vector<std::string> entries;
  bool framed = false;  // the framing byte follows the last entry
};
CommentContent ReadSecondPageComments(const std::string& bytes, size_t start = 0);

// Expects `after` to hold the pages of `before` from `start` on, every page other than
// the second byte for byte, and every page of `after` to have a valid checksum.
void ExpectOnlySecondPageChanged(const std::string& before, const std::string& after, size_t start = 0);

// Encodes a tone of `seconds` with oggenc and the given options and comments
// ("NAME=value", UTF-8). Fails the test when oggenc fails.
std::string EncodeOgg(const TempDir& dir, const std::string& name, double seconds, int sampleRate,
                      int channels, const std::string& options, const std::vector<std::string>& comments);

// The lines of `vorbiscomment -l`.
std::vector<std::string> ListComments(const std::string& file);
// The decoded audio of `oggdec`, as WAV bytes.
std::string DecodedAudio(const TempDir& dir, const std::string& file);
// The output of ogginfo when it reports a warning or an error, otherwise empty.
std::string OgginfoProblems(const std::string& file);

}  // namespace sonivert::test
