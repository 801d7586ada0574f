#pragma once

// The 32-bit little-endian numbers of Ogg pages and Vorbis headers, read and written.

#include <cstdint>

#include "platform/little_endian.h"

namespace sonivert::ogg {

inline uint32_t GetLittleEndian32(const uint8_t* bytes) {
  return static_cast<uint32_t>(platform::GetLittleEndian(bytes, 4));
}

inline void PutLittleEndian32(uint8_t* bytes, uint32_t value) { platform::PutLittleEndian(bytes, 4, value); }

}  // namespace sonivert::ogg
