#pragma once

// Ogg Vorbis fixtures for the tests of src/ogg: small Ogg Vorbis files built byte by
// byte, files encoded by oggenc, and an independent walk over the pages of a file.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/audio_files.h"
#include "support/test_support.h"

namespace sonivert::test {

// The Ogg page checksum, computed bit by bit (independently of the table in src/ogg).
uint32_t ReferenceOggChecksum(std::string page);

inline constexpr uint32_t kFixtureSerial = 0x5EED;

// An Ogg page holding the packets whole, with a valid checksum.
std::string OggPage(uint8_t headerType, int64_t granule, uint32_t sequence, const std::vector<std::string>& packets,
                    uint32_t serial = kFixtureSerial);

// The pages that carry the packets one after another, at most `segmentsPerPage`
// lacing values a page, numbered from `firstSequence`, with valid checksums: a page
// that goes on with a packet of the page before is marked continued, and one on which
// no packet ends has the granule position -1 (0 otherwise).
std::string PagesOf(const std::vector<std::string>& packets, size_t segmentsPerPage, uint32_t firstSequence,
                    uint32_t serial = kFixtureSerial);

// A comment header packet: the byte 3, "vorbis", the vendor string, the entry count
// (the number of entries unless given) and the entries, then the framing byte.
std::string CommentPacket(const std::string& vendor, const std::vector<std::string>& entries,
                          std::optional<uint32_t> entryCount = std::nullopt);

// A small Ogg Vorbis file: the leading bytes, a first page with the identification
// header, the comment packet and a stand-in setup packet on the pages after it (one page
// unless they take more than `headerSegmentsPerPage` lacing values), any earlier audio
// pages, and a last page with `granule`.
struct VorbisFileLayout {
  std::string leading;
  uint32_t serial = kFixtureSerial;
  uint8_t channels = 2;
  uint32_t sampleRate = 44100;
  int32_t nominalBitRate = 128000;
  std::string commentPacket = CommentPacket("Enc", {});
  std::string setupPacket = std::string(300, 'S');
  size_t headerSegmentsPerPage = 255;
  int earlierAudioPages = 0;  // each one packet of 3000 bytes
  int64_t granule = 441000;
  std::string audio = std::string(2000, 'A');
};
std::string VorbisFile(const VorbisFileLayout& layout);
// The leading bytes and the first page of that file.
std::string IdentificationPage(const VorbisFileLayout& layout);

// The file with `bytes` put at `offset` into its page `page` (counted from 0 by
// WalkPages), and that page's checksum set for its new bytes.
std::string WithPageBytes(const std::string& file, size_t page, size_t offset, const std::string& bytes);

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

// The entries of the comment packet, the second packet of the stream whose first page
// begins at `start`.
struct CommentContent {
  std::string vendor;
  std::vector<std::string> entries;
  bool framed = false;  // the framing byte follows the last entry and ends the packet
};
CommentContent ReadStreamComments(const std::string& bytes, size_t start = 0);

// Expects `after` to hold the pages of `before` from `start` on, every page other than
// the second byte for byte, and every page of `after` to have a valid checksum.
void ExpectOnlySecondPageChanged(const std::string& before, const std::string& after, size_t start = 0);

// The packets of the stream whose first page begins at `start`, in order, as the pages'
// segment tables cut them; empty when the bytes there are not a sequence of whole pages.
std::vector<std::string> StreamPackets(const std::string& bytes, size_t start = 0);

// Encodes a tone of `seconds` with oggenc and the given options and comments
// ("NAME=value", UTF-8). Fails the test when oggenc fails.
std::string EncodeOgg(const TempDir& dir, const std::string& name, double seconds, int sampleRate,
                      int channels, const std::string& options, const std::vector<std::string>& comments);

// Comments as pairs of name and UTF-8 value, several of one name allowed.
using NamedValues = std::vector<std::pair<std::string, std::string>>;

// Replaces the comments of an Ogg Vorbis file with mutagen: `comments` in their order,
// then, when `pictureBytes` is not 0, a cover picture of that many random bytes as a
// METADATA_BLOCK_PICTURE entry; and the vendor string when `vendor` is not empty.
void TagWithMutagen(const std::string& file, const NamedValues& comments, size_t pictureBytes = 0,
                    const std::string& vendor = "");
// Such a reading with every entry of `name` replaced by one "name=value".
std::vector<std::string> WithEntryReplaced(std::vector<std::string> comments, const std::string& name,
                                           const std::string& value);

// Comments as a tagger leaves them on a well-kept file: a title in several scripts, two
// artists, the track "3/12", a long comment, lyrics over several lines.
const NamedValues& RichComments();
inline const std::string kLongVendor = "Xiph.Org libVorbis " + std::string(281, 'v');  // 300 bytes
// An oggenc file of one second that mutagen tagged with RichComments, a cover picture
// of `pictureBytes` and kLongVendor: its comment header spans many pages.
std::string OggWithCover(const TempDir& dir, const std::string& name, size_t pictureBytes);

// The lines of `vorbiscomment -l`.
std::vector<std::string> ListComments(const std::string& file);
// The decoded audio of `oggdec`, as WAV bytes.
std::string DecodedAudio(const TempDir& dir, const std::string& file);
// The output of ogginfo when it reports a warning or an error, otherwise empty.
std::string OgginfoProblems(const std::string& file);

}  // namespace sonivert::test
