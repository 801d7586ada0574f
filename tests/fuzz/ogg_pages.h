#pragma once

// An independent reading of Ogg page boundaries, checksums and header packets, to check
// what the writer produced.

#include <cstdint>
#include <optional>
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

// The end of the page on which the `packets`-th packet that begins at `start` ends (the
// comment and setup packets of a Vorbis stream after the first page, the comment packet
// of an Opus stream); nothing when the pages end before or that packet does not end at
// the page's end.
std::optional<size_t> HeaderPagesEnd(std::string_view data, size_t start, int packets = 2);

// True when `after` is `before` with at most the sequence numbers and checksums of its
// pages changed, every page whose checksum was valid still valid; bytes after the last
// whole page compare as they stand.
bool SameButNumbering(std::string_view before, std::string_view after);

}  // namespace sonivert::fuzz
