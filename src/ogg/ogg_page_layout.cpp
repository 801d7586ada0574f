/*
 * Builds page headers for packets, finds and measures pages in a buffer, and computes or adjusts
 * their checksums, all on memory that the caller owns. Pages laid out here carry a checksum of 0,
 * so PageChecksum has to run once the header is final and the data is known. The search for a
 * granule position takes its candidates from CapturePatternsIn and lets WholePageLength reject
 * those that are not whole pages. ChecksumMatches and RenumberPage test no lengths themselves and
 * need a span that is exactly one whole page.
 */
#include "ogg/ogg_page_layout.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "ogg/little_endian.h"
#include "ogg/ogg_crc.h"

namespace sonivert::ogg {

uint32_t PageChecksum(const OggPageHeader& header, std::span<const uint8_t> data) {
  static constexpr uint8_t kZeros[4] = {};
  constexpr size_t kAfterField = kPageChecksumOffset + sizeof kZeros;
  const auto* bytes = reinterpret_cast<const uint8_t*>(&header);
  uint32_t checksum = OggCrcUpdate(0, bytes, kPageChecksumOffset);
  checksum = OggCrcUpdate(checksum, kZeros, sizeof kZeros);
  // Resumes at the segment count, byte 26, and stops after the used lacing values, so the unused
  // rest of the 255-entry table stays out of the sum.
  checksum = OggCrcUpdate(checksum, bytes + kAfterField, kPageHeaderFixedSize + header.SegmentCount - kAfterField);
  return OggCrcUpdate(checksum, data.data(), data.size());
}

std::vector<LaidOutPage> LayOutPages(std::span<const uint64_t> packetLengths, const uint8_t (&serial)[4],
                                     uint32_t firstSequence) {
  std::vector<uint8_t> lacing;
  for (const uint64_t length : packetLengths) {
    // A value below 255 ends each packet, even if it is 0: 600 bytes give 255, 255, 90, while 510
    // give 255, 255, 0 and an empty packet a single 0.
    lacing.insert(lacing.end(), length / kLacingMax, kLacingMax);
    lacing.push_back(static_cast<uint8_t>(length % kLacingMax));
  }

  std::vector<LaidOutPage> pages;
  bool continued = false;
  for (size_t first = 0; first < lacing.size(); first += kLacingMax) {
    const size_t count = std::min<size_t>(kLacingMax, lacing.size() - first);
    const auto table = std::span(lacing).subspan(first, count);
    const bool packetEnds = std::any_of(table.begin(), table.end(), [](uint8_t value) { return value < kLacingMax; });

    LaidOutPage& page = pages.emplace_back();
    OggPageHeader& header = page.Header;
    std::copy_n("OggS", 4, header.CapturePattern);
    header.HeaderType = continued ? kContinuedPacket : 0;
    // Eight bytes of 0xFF are -1. A packet of 65,025 bytes fills one page with 255 values of 255
    // and gets -1 there; its closing 0 falls on a second page, which is marked continued, has no
    // data and gets 0.
    std::fill(std::begin(header.GranulePosition), std::end(header.GranulePosition), packetEnds ? 0 : 0xFF);
    std::copy_n(serial, 4, header.SerialNumber);
    PutLittleEndian32(header.SequenceNumber, firstSequence + static_cast<uint32_t>(pages.size() - 1));
    header.SegmentCount = static_cast<uint8_t>(count);
    std::copy(table.begin(), table.end(), header.SegmentTable);
    page.DataLength = static_cast<uint64_t>(PageDataLength(header));
    continued = table.back() == kLacingMax;
  }
  return pages;
}

std::optional<size_t> WholePageLength(std::span<const uint8_t> bytes) {
  if (bytes.size() < kPageHeaderFixedSize || !std::equal(bytes.begin(), bytes.begin() + 4, "OggS")) return std::nullopt;
  const size_t segments = bytes[kPageHeaderFixedSize - 1];
  // The table must be held whole before its values are summed. With lacing values 255 and 10 the
  // page is 27 + 2 + 265 = 294 bytes long.
  if (bytes.size() < kPageHeaderFixedSize + segments) return std::nullopt;
  size_t length = kPageHeaderFixedSize + segments;
  for (size_t i = 0; i < segments; ++i) length += bytes[kPageHeaderFixedSize + i];
  if (bytes.size() < length) return std::nullopt;
  return length;
}

std::vector<size_t> CapturePatternsIn(std::string_view bytes, size_t end) {
  std::vector<size_t> found;
  for (size_t at = bytes.find("OggS"); at < end && at != std::string_view::npos; at = bytes.find("OggS", at + 1))
    found.push_back(at);
  return found;
}

std::optional<int64_t> LastGranuleIn(std::span<const uint8_t> bytes, const uint8_t (&serial)[4], size_t before) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::vector<size_t> starts = CapturePatternsIn(text, before);
  // The page starts from the last one backwards.
  for (auto at = starts.rbegin(); at != starts.rend(); ++at) {
    const auto page = bytes.subspan(*at);
    // The pattern can also occur inside page data or at a page that is cut off. The length test
    // comes first because it guarantees the fixed bytes that the serial number and granule are
    // read from.
    if (!WholePageLength(page) || !std::equal(serial, serial + 4, page.begin() + offsetof(OggPageHeader, SerialNumber)))
      continue;
    const uint8_t* granule = page.data() + offsetof(OggPageHeader, GranulePosition);
    if (const auto value = static_cast<int64_t>(platform::GetLittleEndian(granule, 8)); value != -1) return value;
  }
  return std::nullopt;
}

bool ChecksumMatches(std::span<const uint8_t> page) {
  static constexpr uint8_t kZeros[4] = {};
  uint32_t checksum = OggCrcUpdate(0, page.data(), kPageChecksumOffset);
  checksum = OggCrcUpdate(checksum, kZeros, sizeof kZeros);
  const size_t after = kPageChecksumOffset + sizeof kZeros;
  checksum = OggCrcUpdate(checksum, page.data() + after, page.size() - after);
  return checksum == GetLittleEndian32(page.data() + kPageChecksumOffset);
}

void RenumberPage(std::span<uint8_t> page, int64_t delta) {
  uint8_t* sequence = page.data() + kPageSequenceOffset;
  uint8_t* checksum = page.data() + kPageChecksumOffset;
  const uint32_t old = GetLittleEndian32(sequence);
  // The sum is cut to 32 bits, so numbers wrap: 0 moved by -1 becomes 0xFFFFFFFF.
  PutLittleEndian32(sequence, static_cast<uint32_t>(old + delta));
  // The checksum is linear in the page's bytes: the new page's checksum is the old one's
  // changed by that of a page of zeros but for the change of the sequence number. So
  // the page is not read again, and a mismatch stays as it was.
  uint8_t change[4];
  PutLittleEndian32(change, old ^ GetLittleEndian32(sequence));
  // The sequence field ends where the checksum field begins, so the zeros run from there to the
  // page's end. The 18 zeros before it can be left out, as they leave a checksum that starts at 0
  // unchanged.
  const uint32_t changed = OggCrcUpdateZeros(OggCrcUpdate(0, change, sizeof change), page.size() - kPageChecksumOffset);
  PutLittleEndian32(checksum, GetLittleEndian32(checksum) ^ changed);
}

}  // namespace sonivert::ogg
