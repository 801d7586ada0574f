#pragma once

// An independent reading of Ogg page boundaries and checksums, to check what the
// writer produced.

#include <cstdint>
#include <string_view>

namespace sonivert::fuzz {

struct OggPageSpan {
  bool valid = false;  // "OggS" at the start and the whole page inside the data
  size_t start = 0;
  size_t end = 0;
};

OggPageSpan PageAt(std::string_view data, size_t start);
// CRC-32 (polynomial 0x04C11DB7, not reflected, initial 0) over the page with its
// checksum field taken as zero, compared with the stored one.
bool PageChecksumValid(std::string_view data, const OggPageSpan& page);

}  // namespace sonivert::fuzz
