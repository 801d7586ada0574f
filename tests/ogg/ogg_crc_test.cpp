/*
 * Checks the CRC-32 of Ogg pages against a published value, a bitwise reference and the field
 * stored in a page. The result of one update serves as the start of the next, so splitting the
 * bytes must not matter. The shortcut for runs of zeros must equal an ordinary update over real
 * zero bytes.
 */
#include "ogg/ogg_crc.h"

#include <gtest/gtest.h>

#include <string>

#include "ogg_fixtures.h"

namespace sonivert::ogg {
namespace {

uint32_t Checksum(const std::string& bytes) {
  return OggCrcUpdate(0, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(OggCrcTest, IsTheUnreflectedCrc32WithoutInversions) {
  // The catalogued check value of CRC-32/POSIX over "123456789" is 0x765E7680; that
  // checksum differs from this one only by its final inversion.
  EXPECT_EQ(Checksum("123456789"), ~0x765E7680u);
  EXPECT_EQ(Checksum(""), 0u);
  EXPECT_EQ(Checksum(std::string(1, '\0')), 0u);
}

TEST(OggCrcTest, FoldsInPieces) {
  const std::string bytes = "The page header, then its data";
  const uint32_t head = Checksum(bytes.substr(0, 11));
  EXPECT_EQ(OggCrcUpdate(head, reinterpret_cast<const uint8_t*>(bytes.data()) + 11, bytes.size() - 11),
            Checksum(bytes));
}

TEST(OggCrcTest, FoldsInPiecesOfEveryLengthAgainstTheBitwiseChecksum) {
  std::string bytes;
  // 37 is odd, so the first 256 bytes take every value once.
  for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<char>(i * 37 + 11));
  // The reference takes the bytes as a page and leaves out its checksum field.
  const auto reference = [](const std::string& text) { return test::ReferenceOggChecksum(std::string(26, '\0') + text); };
  // The reference's 26 leading zeros leave a register of 0 unchanged. The lengths fall on and
  // beside multiples of 8.
  for (size_t length : {0, 1, 7, 8, 9, 15, 16, 17, 255, 300}) {
    EXPECT_EQ(Checksum(bytes.substr(0, length)), reference(bytes.substr(0, length))) << length;
    for (size_t split : {size_t{0}, length / 3, length})
      EXPECT_EQ(OggCrcUpdate(Checksum(bytes.substr(0, split)),
                             reinterpret_cast<const uint8_t*>(bytes.data()) + split, length - split),
                Checksum(bytes.substr(0, length)))
          << length << " split at " << split;
  }
}

TEST(OggCrcTest, ZeroBytesFoldInAtOnce) {
  // A start of 0 stays 0 over zeros, so the other starts carry the test. 65307 is the largest Ogg
  // page: 27 + 255 + 255 × 255.
  for (uint32_t start : {0u, 1u, 0x80000000u, 0xDEADBEEFu})
    for (uint64_t count : {0, 1, 4, 7, 8, 255, 4096, 65307}) {
      const std::string zeros(count, '\0');
      EXPECT_EQ(OggCrcUpdateZeros(start, count),
                OggCrcUpdate(start, reinterpret_cast<const uint8_t*>(zeros.data()), zeros.size()))
          << start << " " << count;
    }
}

TEST(OggCrcTest, MatchesTheChecksumOfAPage) {
  std::string page = test::OggPage(2, 0, 0, {std::string(300, 'x'), "tail"});
  const std::string stored = page.substr(22, 4);
  // A page's checksum is computed with its own field, bytes 22 to 25, set to zero.
  page.replace(22, 4, std::string(4, '\0'));
  EXPECT_EQ(test::LittleEndian32(Checksum(page)), stored);
}

}  // namespace
}  // namespace sonivert::ogg
