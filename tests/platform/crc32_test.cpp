// The journal's CRC-32 against the values zlib's crc32() gives.

#include "platform/crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace sonivert::platform {
namespace {

TEST(Crc32Test, KnownValues) {
  const struct {
    std::string bytes;
    uint32_t crc;
  } cases[] = {
      {"", 0x00000000},
      {"a", 0xE8B7BE43},
      {"123456789", 0xCBF43926},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339},
      {std::string(4096, '\0'), 0xC71C0011},
      {std::string(32, '\xFF'), 0xFF6CAB0B},
  };
  for (const auto& c : cases) EXPECT_EQ(Crc32(c.bytes), c.crc) << c.bytes.size() << " bytes";
}

// Pieces of every length around the eight bytes folded at once, at every alignment.
TEST(Crc32Test, PiecesFoldIntoTheWholeChecksum) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes.push_back(static_cast<char>(i * 31 + 7));
  EXPECT_EQ(Crc32(bytes), 0x8902161Eu);
  for (const size_t cut : {size_t{0}, size_t{1}, size_t{3}, size_t{7}, size_t{8}, size_t{9}, size_t{500},
                           size_t{999}, size_t{1000}}) {
    const std::string_view all(bytes);
    EXPECT_EQ(Crc32(Crc32(all.substr(0, cut)), all.substr(cut)), Crc32(all)) << cut;
  }
}

}  // namespace
}  // namespace sonivert::platform
