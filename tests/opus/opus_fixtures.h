#pragma once

// Ogg Opus fixtures for the tests of src/opus: files built page by page (on the Ogg
// fixtures), files encoded by opusenc, and what independent tools read from a file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ogg/ogg_fixtures.h"
#include "support/test_support.h"

namespace sonivert::test {

// An identification header (RFC 7845, section 5.1) of channel mapping family 0, or 1
// with a table of `channels` entries for more than two channels.
std::string OpusHeadPacket(int channels = 2, uint16_t preSkip = 312, uint32_t inputSampleRate = 44100,
                           int version = 1);
// A comment header: "OpusTags", the vendor string, the entry count (the number of
// entries unless given), the entries, then `after`, the bytes after the comment list.
std::string OpusTagsPacket(const std::string& vendor, const std::vector<std::string>& entries,
                           const std::string& after = "", std::optional<uint32_t> entryCount = std::nullopt);

// A small Ogg Opus file: the leading bytes, a first page with the identification
// header, the comment header on the pages after it (one unless it takes more than
// `tagSegmentsPerPage` lacing values), `audioPages` pages of one packet each, and a
// last page with `granule`.
struct OpusFileLayout {
  std::string leading;
  uint32_t serial = kFixtureSerial;
  std::string head = OpusHeadPacket();
  std::string tags = OpusTagsPacket("Enc", {"TITLE=Old"});
  size_t tagSegmentsPerPage = 255;
  int audioPages = 3;
  int64_t granule = 480312;  // ten seconds after a pre-skip of 312
};
std::string OpusFile(const OpusFileLayout& layout);

// Encodes a tone of `seconds` with opusenc and the given options and comments
// ("NAME=value", UTF-8). Fails the test when opusenc fails.
std::string EncodeOpus(const TempDir& dir, const std::string& name, double seconds, int sampleRate, int channels,
                       const std::string& options, const std::vector<std::string>& comments);
// The output of opusinfo when it reports a warning or an error, otherwise empty.
std::string OpusinfoProblems(const std::string& file);
// The decoded audio of `opusdec`, as raw samples.
std::string DecodedOpus(const std::string& file);

}  // namespace sonivert::test
