#include "ogg/ogg_crc.h"

#include <array>

namespace sonivert::ogg {
namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7;

// The checksum of each byte value on its own: entry b is the remainder of b placed in
// the top byte of a 32-bit word.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t b = 0; b < 256; ++b) {
    uint32_t remainder = b << 24;
    for (int bit = 0; bit < 8; ++bit)
      remainder = (remainder & 0x80000000u) ? (remainder << 1) ^ kPolynomial : remainder << 1;
    table[b] = remainder;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

}  // namespace

uint32_t OggCrcUpdate(uint32_t checksum, const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) checksum = (checksum << 8) ^ kCrcTable[(checksum >> 24) ^ bytes[i]];
  return checksum;
}

}  // namespace sonivert::ogg
