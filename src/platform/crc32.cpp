#include "platform/crc32.h"

#include <array>

namespace sonivert::platform {
namespace {

constexpr uint32_t kReflectedPolynomial = 0xEDB88320;

// The remainder of each byte value, shifted out least significant bit first.
constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t byte = 0; byte < 256; ++byte) {
    uint32_t remainder = byte;
    for (int bit = 0; bit < 8; ++bit) remainder = (remainder >> 1) ^ ((remainder & 1) ? kReflectedPolynomial : 0);
    table[byte] = remainder;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

}  // namespace

uint32_t Crc32(uint32_t checksum, std::string_view bytes) {
  // The running value is kept inverted between calls, as zlib's is.
  uint32_t crc = ~checksum;
  for (const char c : bytes) crc = (crc >> 8) ^ kTable[(crc ^ static_cast<unsigned char>(c)) & 0xFF];
  return ~crc;
}

}  // namespace sonivert::platform
