#pragma once

// The Ogg page checksum: CRC-32 with the polynomial 0x04C11DB7, most significant bit
// first, initial value 0 and no final inversion, over the whole page with its checksum
// field set to 0.

#include <cstddef>
#include <cstdint>

namespace sonivert::ogg {

// Folds `count` bytes into a running checksum; a page starts from 0.
uint32_t OggCrcUpdate(uint32_t checksum, const uint8_t* bytes, size_t count);

// What OggCrcUpdate gives for `count` zero bytes, in one step for each bit set in `count`.
uint32_t OggCrcUpdateZeros(uint32_t checksum, uint64_t count);

}  // namespace sonivert::ogg
