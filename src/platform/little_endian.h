#pragma once

// Numbers stored little-endian (Ogg, Vorbis, the undo journal) or big-endian (ID3v2,
// MPEG audio) in a file's bytes, whatever the machine's own byte order: read and written
// byte by byte.

#include <cstddef>
#include <cstdint>

namespace sonivert::platform {

inline uint64_t GetLittleEndian(const uint8_t* bytes, size_t count) {
  uint64_t value = 0;
  for (size_t i = count; i-- > 0;) value = value << 8 | bytes[i];
  return value;
}

inline void PutLittleEndian(uint8_t* bytes, size_t count, uint64_t value) {
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint64_t GetBigEndian(const uint8_t* bytes, size_t count) {
  uint64_t value = 0;
  for (size_t i = 0; i < count; ++i) value = value << 8 | bytes[i];
  return value;
}

// The same for a field of N bytes in a byte layout.
template <size_t N>
uint64_t GetLittleEndian(const uint8_t (&bytes)[N]) {
  return GetLittleEndian(bytes, N);
}

template <size_t N>
void PutLittleEndian(uint8_t (&bytes)[N], uint64_t value) {
  PutLittleEndian(bytes, N, value);
}

}  // namespace sonivert::platform
