#pragma once

// The 32-bit little-endian numbers of Ogg pages and Vorbis headers, read and written.

#include <cstdint>
#include <string>

#include "platform/little_endian.h"

namespace sonivert::ogg {

inline uint32_t GetLittleEndian32(const uint8_t* bytes) {
  return static_cast<uint32_t>(platform::GetLittleEndian(bytes, 4));
}

inline void PutLittleEndian32(uint8_t* bytes, uint32_t value) { platform::PutLittleEndian(bytes, 4, value); }

inline std::string LittleEndianBytes(uint32_t value) {
  uint8_t bytes[4];
  PutLittleEndian32(bytes, value);
  return std::string(reinterpret_cast<const char*>(bytes), 4);
}

// Reads a number at the reader's position; false when the bytes end before its four.
template <typename Reader>
bool ReadLittleEndian32(Reader& reader, uint32_t& value) {
  uint8_t bytes[4];
  if (reader.ReadUpTo(bytes, sizeof bytes) != sizeof bytes) return false;
  value = GetLittleEndian32(bytes);
  return true;
}

}  // namespace sonivert::ogg
