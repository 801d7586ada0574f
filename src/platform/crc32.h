#pragma once

// CRC-32 as zlib's crc32() computes it: the reflected polynomial 0xEDB88320, initial
// value and final result inverted. The undo journal checks its header and the bytes it
// holds with it.

#include <cstdint>
#include <string_view>

namespace sonivert::platform {

// Folds `bytes` into a running checksum; the checksum of nothing is 0, and
// Crc32(Crc32(0, a), b) == Crc32(0, a + b).
uint32_t Crc32(uint32_t checksum, std::string_view bytes);

inline uint32_t Crc32(std::string_view bytes) { return Crc32(0, bytes); }

}  // namespace sonivert::platform
