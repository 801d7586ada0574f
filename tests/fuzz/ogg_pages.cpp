/*
 * Parses Ogg pages straight from bytes in memory. PageAt bounds-checks one page, and both walks
 * step from each page's end to the next until one does not parse. PageChecksumValid reads its span
 * unchecked, so it needs one that fits the data.
 */
#include "ogg_pages.h"

namespace sonivert::fuzz {

OggPageSpan PageAt(std::string_view data, size_t start) {
  OggPageSpan page;
  // Testing start first keeps the unsigned subtraction from wrapping.
  if (start > data.size() || data.size() - start < 27 || data.compare(start, 4, "OggS") != 0) return page;
  const size_t segments = static_cast<unsigned char>(data[start + 26]);
  if (data.size() - start < 27 + segments) return page;
  size_t length = 27 + segments;
  // Lacing values 255 and 10 give 27 + 2 + 265 = 294 bytes.
  for (size_t i = 0; i < segments; ++i) length += static_cast<unsigned char>(data[start + 27 + i]);
  if (data.size() - start < length) return page;
  page.valid = true;
  page.start = start;
  page.end = start + length;
  return page;
}

bool PageChecksumValid(std::string_view data, const OggPageSpan& page) {
  uint32_t crc = 0;
  for (size_t i = page.start; i < page.end; ++i) {
    // The checksum is computed with its own four bytes taken as zero.
    const bool inField = i >= page.start + 22 && i < page.start + 26;
    crc ^= static_cast<uint32_t>(inField ? 0 : static_cast<unsigned char>(data[i])) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  uint32_t stored = 0;
  for (int k = 3; k >= 0; --k) stored = stored << 8 | static_cast<unsigned char>(data[page.start + 22 + k]);
  return crc == stored;
}

std::optional<size_t> HeaderPagesEnd(std::string_view data, size_t start, int packets) {
  int packetsEnded = 0;
  for (OggPageSpan page = PageAt(data, start); page.valid; page = PageAt(data, page.end)) {
    const size_t segments = static_cast<unsigned char>(data[page.start + 26]);
    for (size_t i = 0; i < segments; ++i) {
      // 255 continues the packet, even into the next page; any smaller value, 0 included, ends it.
      if (static_cast<unsigned char>(data[page.start + 27 + i]) == 255) continue;
      // The last header packet must also end its page, or there is no clean boundary to return.
      if (++packetsEnded == packets) return i + 1 == segments ? std::optional(page.end) : std::nullopt;
    }
  }
  return std::nullopt;
}

bool SameButNumbering(std::string_view before, std::string_view after) {
  // Equal sizes let spans found in one view index the other.
  if (before.size() != after.size()) return false;
  size_t at = 0;
  for (OggPageSpan page = PageAt(before, 0); page.valid; page = PageAt(before, page.end)) {
    const size_t length = page.end - page.start;
    // Only bytes 18 to 25, sequence number and checksum, may differ; a checksum already wrong
    // before may stay wrong.
    if (before.compare(page.start, 18, after, page.start, 18) != 0 ||
        before.compare(page.start + 26, length - 26, after, page.start + 26, length - 26) != 0 ||
        (PageChecksumValid(before, page) && !PageChecksumValid(after, page)))
      return false;
    at = page.end;
  }
  return before.substr(at) == after.substr(at);
}

}  // namespace sonivert::fuzz
