// The pure page functions: packets laid out on pages, the page checksum, the length of
// a whole page, and a page given a new sequence number; checksums checked against the
// bit-by-bit checksum of the fixtures.

#include "ogg/ogg_page_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ogg_fixtures.h"

namespace sonivert::ogg {
namespace {

using test::LittleEndian32;

// Parentheses pick the constructor that makes `count` copies; braces would list the two numbers as
// elements.
std::vector<uint8_t> Repeat(size_t count, uint8_t value) { return std::vector<uint8_t>(count, value); }

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The span borrows the text. A temporary such as `page.substr(30)` lives until the end of the full
// expression, long enough for a call but not for a stored span.
std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The cases sit around the borders where lacing changes: empty packets, exact multiples of 255, a
// table of exactly 255 values and packets over several pages. For {70000, 300}, 70000 is 274 * 255
// + 130, so the first page takes 255 full values and the second the other 19, then 130, 255, 45.
TEST(OggPageLayoutTest, PacketsAreLacedOntoPagesOf255Segments) {
  struct Page {
    std::vector<uint8_t> table;
    uint8_t headerType;
    int64_t granule;
  };
  const struct {
    std::vector<uint64_t> packets;
    std::vector<Page> pages;
  } cases[] = {
      {{30}, {{{30}, 0, 0}}},
      {{0}, {{{0}, 0, 0}}},
      {{255}, {{{255, 0}, 0, 0}}},
      {{510, 10}, {{{255, 255, 0, 10}, 0, 0}}},
      {{100, 300}, {{{100, 255, 45}, 0, 0}}},
      {{254 * 255 + 254}, {{Join({Repeat(254, 255), {254}}), 0, 0}}},
      // No packet ends on a page of 255 values of 255: its granule position is -1, and
      // the next page goes on with the packet.
      {{255 * 255}, {{Repeat(255, 255), 0, -1}, {{0}, 1, 0}}},
      {{70000, 300}, {{Repeat(255, 255), 0, -1}, {Join({Repeat(19, 255), {130, 255, 45}}), 1, 0}}},
      {{2 * 255 * 255 + 5, 1}, {{Repeat(255, 255), 0, -1}, {Repeat(255, 255), 1, -1}, {{5, 1}, 1, 0}}},
      {{300, 255 * 255}, {{Join({{255, 45}, Repeat(253, 255)}), 0, 0}, {{255, 255, 0}, 1, 0}}},
  };
  // Four different bytes, so a reversed serial number would show.
  const uint8_t serial[4] = {0x11, 0x22, 0x33, 0x44};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.packets));
    const std::vector<LaidOutPage> pages = LayOutPages(c.packets, serial, 7);
    ASSERT_EQ(pages.size(), c.pages.size());
    uint64_t dataLength = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
      // Reads the header as the raw bytes of a page, relying on the segment table following the 27
      // fixed bytes directly in memory.
      const std::string header(reinterpret_cast<const char*>(&pages[i].Header), 27 + pages[i].Header.SegmentCount);
      const std::vector<uint8_t> table(header.begin() + 27, header.end());
      // The explicit length keeps the zero after "OggS", the version byte, which a plain literal
      // would lose.
      EXPECT_EQ(header.substr(0, 5), std::string("OggS\0", 5));
      EXPECT_EQ(static_cast<uint8_t>(header[5]), c.pages[i].headerType) << i;
      EXPECT_EQ(header.substr(6, 8), LittleEndian32(static_cast<uint32_t>(c.pages[i].granule)) +
                                         LittleEndian32(static_cast<uint32_t>(c.pages[i].granule >> 32)));
      EXPECT_EQ(header.substr(14, 4), "\x11\x22\x33\x44");
      EXPECT_EQ(header.substr(18, 4), LittleEndian32(static_cast<uint32_t>(7 + i)));
      // Laying out leaves the checksum at zero; it depends on the data, which LayOutPages is not
      // given.
      EXPECT_EQ(header.substr(22, 4), std::string(4, '\0'));
      EXPECT_EQ(table, c.pages[i].table) << i;
      uint64_t pageData = 0;
      for (uint8_t value : table) pageData += value;
      EXPECT_EQ(pages[i].DataLength, pageData);
      dataLength += pageData;
    }
    // No byte may be lost or counted twice between pages: for {70000, 300} the pages carry 65025
    // and 5275 bytes, together 70300.
    uint64_t packetsLength = 0;
    for (uint64_t length : c.packets) packetsLength += length;
    EXPECT_EQ(dataLength, packetsLength);
  }
}

TEST(OggPageLayoutTest, PageChecksum) {
  const std::string page = test::OggPage(0, 1000, 5, {std::string(300, 'x'), "tail"});
  OggPageHeader header;
  // The packets of 300 and 4 bytes take the values 255, 45, 4, so the header is 30 bytes long and
  // the data starts at 30.
  std::copy_n(page.data(), 27 + 3, reinterpret_cast<char*>(&header));
  EXPECT_EQ(PageChecksum(header, Bytes(page.substr(30))), test::ReferenceOggChecksum(page));
  // The stored checksum does not count.
  std::fill_n(header.Checksum, 4, 0xAB);
  EXPECT_EQ(PageChecksum(header, Bytes(page.substr(30))), test::ReferenceOggChecksum(page));
}

TEST(OggPageLayoutTest, WholePageLength) {
  const std::string page = test::OggPage(0, 0, 1, {std::string(300, 'x'), "tail"});
  // The cuts at 28 and 26 bytes fall after the first of three table values and just before the
  // segment count. Bytes after a whole page do not count towards its length.
  const struct {
    const char* what;
    std::string bytes;
    std::optional<size_t> length;
  } cases[] = {
      {"a page", page, page.size()},
      {"a page and more", page + "OggS", page.size()},
      {"its data cut short", page.substr(0, page.size() - 1), std::nullopt},
      {"its segment table cut short", page.substr(0, 28), std::nullopt},
      {"its fixed bytes cut short", page.substr(0, 26), std::nullopt},
      {"no capture pattern", "OggX" + page.substr(4), std::nullopt},
      {"nothing", "", std::nullopt},
      {"a page without segments", test::OggPage(0, 0, 1, {}), 27},
  };
  for (const auto& c : cases) EXPECT_EQ(WholePageLength(Bytes(c.bytes)), c.length) << c.what;
}

TEST(OggPageLayoutTest, RenumberedPagesKeepTheirChecksumsTrue) {
  const std::string page = test::OggPage(0, 1000, 5, {std::string(3000, 'x')});
  const auto renumbered = [](std::string bytes, int64_t delta) {
    RenumberPage({reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()}, delta);
    return bytes;
  };
  // Adding 300 to 5 gives 305, or 0x131, which carries into the second byte of the number; a delta
  // of 0 must leave the page as it was.
  for (const auto& [delta, sequence] : {std::pair{-3, 2u}, {300, 305u}, {0, 5u}}) {
    const std::string moved = renumbered(page, delta);
    EXPECT_EQ(moved.substr(18, 4), LittleEndian32(sequence));
    EXPECT_EQ(moved.substr(22, 4), LittleEndian32(test::ReferenceOggChecksum(moved))) << delta;
    // Outside the sequence number and the checksum, bytes 18 to 25, nothing may change.
    EXPECT_EQ(moved.substr(0, 18) + moved.substr(26), page.substr(0, 18) + page.substr(26));
  }
  // A damaged page stays damaged, by the same mismatch: mended, it is whole.
  std::string damaged = page;
  // The 3000 bytes take 12 lacing values, so the data starts at 39 and byte 100 lies within it. A
  // checksum computed afresh would hide this damage.
  damaged[100] ^= 0x20;
  std::string moved = renumbered(damaged, -3);
  EXPECT_NE(moved.substr(22, 4), LittleEndian32(test::ReferenceOggChecksum(moved)));
  // Flipping the same bit again undoes the damage. Equality with the renumbered sound page then
  // shows that the stored checksum was shifted by the same amount in both.
  moved[100] ^= 0x20;
  EXPECT_EQ(moved, renumbered(page, -3));
}

}  // namespace
}  // namespace sonivert::ogg
