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

TEST(OggCrcTest, MatchesTheChecksumOfAPage) {
  std::string page = test::OggPage(2, 0, 0, {std::string(300, 'x'), "tail"});
  const std::string stored = page.substr(22, 4);
  page.replace(22, 4, std::string(4, '\0'));
  EXPECT_EQ(test::LittleEndian32(Checksum(page)), stored);
}

}  // namespace
}  // namespace sonivert::ogg
