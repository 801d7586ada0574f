#include "ogg/ogg_crc.h"

#include <array>

namespace sonivert::ogg {
namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7;
constexpr int kSlices = 16;

using CrcTables = std::array<std::array<uint32_t, 256>, kSlices>;

// Entry b of table 0 is the checksum of the byte b alone: the remainder of b placed in
// the top byte of a 32-bit word. Entry b of table k is that of b followed by k zero
// bytes, so that sixteen bytes can be folded in at once ("slicing by 16"): the tables
// take 16 KB, and the lookups of one step do not wait on each other.
constexpr CrcTables MakeCrcTables() {
  CrcTables tables{};
  for (uint32_t b = 0; b < 256; ++b) {
    uint32_t remainder = b << 24;
    for (int bit = 0; bit < 8; ++bit)
      remainder = (remainder & 0x80000000u) ? (remainder << 1) ^ kPolynomial : remainder << 1;
    tables[0][b] = remainder;
  }
  for (int k = 1; k < kSlices; ++k)
    for (uint32_t b = 0; b < 256; ++b)
      tables[k][b] = (tables[k - 1][b] << 8) ^ tables[0][tables[k - 1][b] >> 24];
  return tables;
}

constexpr CrcTables kCrcTables = MakeCrcTables();

// The product of two polynomials of degree below 32 modulo x^32 + the polynomial, bit
// 31 holding the coefficient of x^31.
constexpr uint32_t MultiplyModulo(uint32_t a, uint32_t b) {
  uint32_t product = 0;
  for (int bit = 31; bit >= 0; --bit) {
    product = (product & 0x80000000u) ? (product << 1) ^ kPolynomial : product << 1;
    if ((b >> bit) & 1) product ^= a;
  }
  return product;
}

// Entry k is x^(8 * 2^k) modulo the polynomial: what 2^k zero bytes multiply a checksum by.
constexpr std::array<uint32_t, 64> MakeZeroPowers() {
  std::array<uint32_t, 64> powers{};
  powers[0] = 0x100;  // x^8
  for (size_t k = 1; k < powers.size(); ++k) powers[k] = MultiplyModulo(powers[k - 1], powers[k - 1]);
  return powers;
}

constexpr std::array<uint32_t, 64> kZeroPowers = MakeZeroPowers();

}  // namespace

uint32_t OggCrcUpdate(uint32_t checksum, const uint8_t* bytes, size_t count) {
  const auto& t = kCrcTables;
  for (; count >= kSlices; count -= kSlices, bytes += kSlices) {
    const uint32_t word = checksum ^ (uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3]);
    checksum = t[15][word >> 24] ^ t[14][(word >> 16) & 0xFF] ^ t[13][(word >> 8) & 0xFF] ^ t[12][word & 0xFF] ^
               t[11][bytes[4]] ^ t[10][bytes[5]] ^ t[9][bytes[6]] ^ t[8][bytes[7]] ^ t[7][bytes[8]] ^
               t[6][bytes[9]] ^ t[5][bytes[10]] ^ t[4][bytes[11]] ^ t[3][bytes[12]] ^ t[2][bytes[13]] ^
               t[1][bytes[14]] ^ t[0][bytes[15]];
  }
  for (; count > 0; --count, ++bytes) checksum = (checksum << 8) ^ t[0][(checksum >> 24) ^ *bytes];
  return checksum;
}

uint32_t OggCrcUpdateZeros(uint32_t checksum, uint64_t count) {
  // A zero byte multiplies the checksum by x^8 modulo the polynomial, so `count` of them
  // multiply it by x^(8 count): by one power of the table for each bit set in `count`.
  for (size_t k = 0; count > 0; ++k, count >>= 1)
    if (count & 1) checksum = MultiplyModulo(checksum, kZeroPowers[k]);
  return checksum;
}

}  // namespace sonivert::ogg
