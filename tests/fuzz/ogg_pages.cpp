#include "ogg_pages.h"

namespace sonivert::fuzz {

OggPageSpan PageAt(std::string_view data, size_t start) {
  OggPageSpan page;
  if (start > data.size() || data.size() - start < 27 || data.compare(start, 4, "OggS") != 0) return page;
  const size_t segments = static_cast<unsigned char>(data[start + 26]);
  if (data.size() - start < 27 + segments) return page;
  size_t length = 27 + segments;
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
    const bool inField = i >= page.start + 22 && i < page.start + 26;
    crc ^= static_cast<uint32_t>(inField ? 0 : static_cast<unsigned char>(data[i])) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  uint32_t stored = 0;
  for (int k = 3; k >= 0; --k) stored = stored << 8 | static_cast<unsigned char>(data[page.start + 22 + k]);
  return crc == stored;
}

}  // namespace sonivert::fuzz
