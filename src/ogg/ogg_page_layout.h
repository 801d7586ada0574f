#pragma once

// Ogg pages made and changed in memory: packets laid out on new pages, the checksum of
// a page, the length of the page at the start of some bytes, and a page given a new
// sequence number. Pure functions; the checksum is the page checksum of ogg/ogg_crc.h.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ogg/ogg_records.h"

namespace sonivert::ogg {

// The largest page: the fixed bytes, 255 lacing values and 255 segments of 255 bytes.
inline constexpr size_t kLargestPageSize = 27 + 255 + 255 * 255;

// A page laid out for packets: its header, the checksum left 0, and how many bytes of
// the packets it carries.
struct LaidOutPage {
  OggPageHeader Header;
  uint64_t DataLength = 0;
};

// The pages that carry packets of `packetLengths` bytes, one after another, as pages of
// the stream `serial` numbered from `firstSequence`. The packets' lacing values (for n
// bytes: n / 255 values of 255, then n mod 255) are cut into pages of 255 segments, the
// last page holding the rest. A page whose first segment goes on with a packet of the
// page before is marked continued; a page on which some packet ends has the granule
// position 0, the others -1.
std::vector<LaidOutPage> LayOutPages(std::span<const uint64_t> packetLengths, const uint8_t (&serial)[4],
                                     uint32_t firstSequence);

// The checksum of the page with `header` (its fixed bytes and segment table) and
// `data`, its checksum field taken as 0.
uint32_t PageChecksum(const OggPageHeader& header, std::span<const uint8_t> data);

// The length of the page at the start of `bytes` when they begin with "OggS" and hold
// that page whole; nothing otherwise.
std::optional<size_t> WholePageLength(std::span<const uint8_t> bytes);

// The offsets in `bytes` at which the capture pattern "OggS" begins, those before `end`,
// from the first on. Searched forwards, where the pattern's first byte is found fast.
std::vector<size_t> CapturePatternsIn(std::string_view bytes, size_t end);

// The granule position of the last whole page of the stream `serial` in `bytes` that has
// one (not -1, which a page on which no packet ends carries), among the pages that begin
// before `before`; nothing when there is none.
std::optional<int64_t> LastGranuleIn(std::span<const uint8_t> bytes, const uint8_t (&serial)[4], size_t before);

// Whether the checksum of a whole page matches its bytes.
bool ChecksumMatches(std::span<const uint8_t> page);

// Moves the sequence number of a whole page by `delta` and sets its checksum for its
// new bytes. A page whose checksum did not match its bytes keeps the mismatch, so that
// it stays recognisably damaged.
void RenumberPage(std::span<uint8_t> page, int64_t delta);

}  // namespace sonivert::ogg
