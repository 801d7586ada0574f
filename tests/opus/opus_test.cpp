// TOpus on files built page by page: what makes a file Ogg Opus, the stream facts, and
// the save: the comment header laid out anew on as many pages as it needs, the later
// pages renumbered with their checksums set anew and their data unchanged, and the
// files that a save refuses.

#include <gtest/gtest.h>

#include <cmath>

#include "flac/flac.h"
#include "ogg/ogg_fixtures.h"
#include "opus/opus.h"
#include "opus/opus_fixtures.h"
#include "platform/file.h"
#include "support/test_support.h"
#include "tags/id3_fixtures.h"

namespace sonivert {
namespace {

using platform::FailureReason;
using test::OpusFile;
using test::OpusFileLayout;
using test::OpusTagsPacket;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

uint32_t Get32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

int64_t Granule(const std::string& bytes, size_t page) {
  int64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[page + 6 + i]);
  return value;
}

// Checks the file `after` that a save made of `before` (both from `start` on): the first
// page as it stood, the comment header `tags` on the pages after it (granule position
// -1 on those where it does not end), then the pages of `before` after its own header
// pages with only their sequence numbers (now following on) and checksums changed;
// every checksum right.
void ExpectSavedAs(const std::string& before, const std::string& after, const std::string& tags, size_t start = 0) {
  EXPECT_EQ(after.substr(0, start), before.substr(0, start));
  const auto oldPages = test::WalkPages(before, start), newPages = test::WalkPages(after, start);
  ASSERT_FALSE(newPages.empty()) << "not a sequence of Ogg pages";
  EXPECT_EQ(after.substr(newPages[0].offset, newPages[0].length), before.substr(oldPages[0].offset, oldPages[0].length));
  const auto packets = test::StreamPackets(after, start);
  ASSERT_GE(packets.size(), 2u);
  EXPECT_EQ(packets[1], tags);
  // The header pages: the old ones up to the audio, whose first page has a granule
  // position above 0; the new ones so too.
  const auto headerPages = [](const std::string& bytes, const std::vector<test::PageSpan>& pages) {
    size_t count = 1;
    while (count < pages.size() && Granule(bytes, pages[count].offset) <= 0) ++count;
    return count;
  };
  const size_t oldHeaders = headerPages(before, oldPages), newHeaders = headerPages(after, newPages);
  for (size_t i = 1; i < newHeaders; ++i)
    EXPECT_EQ(Granule(after, newPages[i].offset), i + 1 == newHeaders ? 0 : -1) << "header page " << i;
  ASSERT_EQ(newPages.size() - newHeaders, oldPages.size() - oldHeaders);
  for (size_t i = 0; i < newPages.size(); ++i) {
    EXPECT_TRUE(newPages[i].checksumValid) << "page " << i;
    EXPECT_EQ(Get32(after, newPages[i].offset + 18), i) << "page " << i;
  }
  for (size_t i = newHeaders, j = oldHeaders; i < newPages.size(); ++i, ++j) {
    std::string page = after.substr(newPages[i].offset, newPages[i].length);
    std::string old = before.substr(oldPages[j].offset, oldPages[j].length);
    page.replace(18, 8, 8, '\0');
    old.replace(18, 8, 8, '\0');
    EXPECT_EQ(page, old) << "page " << i;
  }
}

TEST(OpusTest, TheStreamFacts) {
  const struct {
    int channels;
    uint16_t preSkip;
    uint32_t inputRate;
    int64_t granule;
    double duration;
  } cases[] = {
      {2, 312, 44100, 480312, 10.0},
      {1, 3840, 8000, 3840 + 24000, 0.5},
      {6, 312, 96000, 312 + 48000 * 60, 60.0},
      {2, 312, 48000, 100, 0.0},  // a last granule position before the pre-skip
      {2, 312, 48000, INT64_MIN, 0.0},  // a damaged one
  };
  TempDir dir;
  const std::string file = dir.File("facts.opus");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.channels);
    OpusFileLayout layout;
    layout.head = test::OpusHeadPacket(c.channels, c.preSkip, c.inputRate);
    layout.granule = c.granule;
    const std::string bytes = OpusFile(layout);
    WriteFileBytes(file, bytes);
    TOpus opus;
    ASSERT_TRUE(opus.Load(file)) << opus.LastFailure().detail;
    EXPECT_TRUE(opus.Valid());
    EXPECT_EQ(opus.ChannelCount, c.channels);
    EXPECT_EQ(opus.PreSkip, c.preSkip);
    EXPECT_EQ(opus.InputSampleRate, c.inputRate);
    EXPECT_EQ(opus.SampleCount, c.granule);
    EXPECT_DOUBLE_EQ(opus.Duration(), c.duration);
    EXPECT_EQ(opus.FileSize, static_cast<int64_t>(bytes.size()));
    // The audio pages: three of 3000 bytes and the last one of 500, with their headers.
    EXPECT_EQ(opus.AudioSize, 3 * (27 + 12 + 3000) + 27 + 2 + 500);
    EXPECT_EQ(opus.BitRate(), c.duration > 0 ? static_cast<uint32_t>(std::nearbyint(opus.AudioSize / c.duration / 125)) : 0);
    EXPECT_EQ(opus.Title, "Old");
    EXPECT_EQ(opus.VendorString, "Enc");
  }
}

// The last page is looked for in ever larger windows before the end of the file, up to
// 256 KiB: a page of any size up to the 65,024 bytes of a packet that ends on it, one whose
// header lies across where the first window begins, and one after which pages of
// another stream follow.
TEST(OpusTest, TheLastPageIsFoundWhateverItsSize) {
  constexpr int64_t kGranule = 312 + 48000 * 7;
  OpusFileLayout layout;
  layout.granule = 1;  // the fixture's last page, before the ones added here
  const std::string stream = OpusFile(layout);
  const auto page = [](size_t size, uint32_t serial, int64_t granule) {
    return test::OggPage(0, granule, 9, {std::string(size, 'q')}, serial);
  };
  size_t across = 16000;
  while (page(across, test::kFixtureSerial, kGranule).size() < 16 * 1024 + 10) ++across;
  ASSERT_EQ(page(across, test::kFixtureSerial, kGranule).size(), 16 * 1024 + 10);
  const std::string other = page(60000, test::kFixtureSerial + 1, 5);
  const struct {
    const char* what;
    std::string after;
    int64_t granule;
  } cases[] = {
      {"a small page", page(500, test::kFixtureSerial, kGranule), kGranule},
      {"a header across the first window's start", page(across, test::kFixtureSerial, kGranule), kGranule},
      {"a page of 40,000 bytes", page(40000, test::kFixtureSerial, kGranule), kGranule},
      {"a page as large as pages are", page(65024, test::kFixtureSerial, kGranule), kGranule},
      {"two pages of another stream after it", page(500, test::kFixtureSerial, kGranule) + other + other, kGranule},
      {"five pages of another stream after it", page(500, test::kFixtureSerial, kGranule) + other + other + other + other + other,
       0},
  };
  TempDir dir;
  const std::string file = dir.File("last.opus");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(file, stream + c.after);
    TOpus opus;
    ASSERT_TRUE(opus.Load(file)) << opus.LastFailure().detail;
    EXPECT_EQ(opus.SampleCount, c.granule);
  }
}

// Ogg Opus is a first packet "OpusHead" of a version from 0 to 15 with at least one
// channel, followed by an "OpusTags" packet.
TEST(OpusTest, WhatLoadsAndWhatASaveRefuses) {
  const auto withHead = [](std::string head) {
    OpusFileLayout layout;
    layout.head = std::move(head);
    return OpusFile(layout);
  };
  const auto withTags = [](std::string tags, size_t segments = 255) {
    OpusFileLayout layout;
    layout.tags = std::move(tags);
    layout.tagSegmentsPerPage = segments;
    return OpusFile(layout);
  };
  const std::string plain = OpusFile({});
  const auto pages = test::WalkPages(plain);
  // The comment header begins on the first page, after the identification header.
  const std::string sharedFirstPage = test::OggPage(2, 0, 0, {test::OpusHeadPacket(), OpusTagsPacket("Enc", {"TITLE=Old"})}) +
                                      plain.substr(pages[2].offset);
  const struct {
    const char* what;
    std::string bytes;
    bool loads;
    FailureReason saveReason;
  } cases[] = {
      {"version 15", withHead(test::OpusHeadPacket(2, 312, 44100, 15)), true, FailureReason::None},
      {"version 16", withHead(test::OpusHeadPacket(2, 312, 44100, 16)), false, FailureReason::NotRecognised},
      {"no channels", withHead(test::OpusHeadPacket(0)), false, FailureReason::NotRecognised},
      {"an identification header of 18 bytes", withHead(test::OpusHeadPacket().substr(0, 18)), false,
       FailureReason::NotRecognised},
      {"no comment header", withTags("OpusTagz" + OpusTagsPacket("Enc", {}).substr(8)), false,
       FailureReason::NotRecognised},
      {"a Vorbis stream", test::VorbisFile({}), false, FailureReason::NotRecognised},
      {"a leading ID3v2 tag", test::Tag(3, test::Frame23("TIT2", test::Latin1("T")), 100) + plain, true,
       FailureReason::None},
      {"the comment header on the first page", sharedFirstPage, true, FailureReason::Unrewritable},
      {"a first page with a wrong checksum", test::WithPageBytes(plain, 0, 40, "x").replace(22, 1, "\x01"), true,
       FailureReason::Unrewritable},
      {"a header page with a wrong checksum", plain.substr(0, pages[1].offset + 22) + "\x77" +
                                                  plain.substr(pages[1].offset + 23),
       true, FailureReason::Unrewritable},
      {"a comment header that does not end its page",
       plain.substr(0, pages[1].offset) +
           test::OggPage(0, 0, 1, {OpusTagsPacket("Enc", {"TITLE=Old"}), std::string(3000, 'a')}) +
           plain.substr(pages[3].offset).replace(18, 1, "\x02"),
       true, FailureReason::Unrewritable},
      {"entries that run past the comment header", withTags(OpusTagsPacket("Enc", {"TITLE=Old"}, "", 2)), true,
       FailureReason::Unrewritable},
  };
  TempDir dir;
  const std::string file = dir.File("case.opus");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(file, c.bytes);
    TOpus opus;
    EXPECT_EQ(opus.Load(file), c.loads) << opus.LastFailure().detail;
    EXPECT_EQ(opus.Valid(), c.loads);
    if (c.loads) {
      EXPECT_EQ(opus.Title, "Old");
    } else {
      EXPECT_EQ(opus.LastFailure().reason, FailureReason::NotRecognised);
    }
    opus.Title = "New";
    EXPECT_EQ(opus.Save(file), c.saveReason == FailureReason::None);
    EXPECT_EQ(opus.LastFailure().reason, c.saveReason) << opus.LastFailure().detail;
    if (c.saveReason != FailureReason::None) {
      EXPECT_EQ(ReadFileBytes(file), c.bytes);
    }
    EXPECT_FALSE(test::FileExists(file + "~"));
  }
}

// The comment header takes as many pages as it needs, and the later pages follow.
TEST(OpusTest, TheCommentHeaderOnAsManyPagesAsItNeeds) {
  const std::string picture = "METADATA_BLOCK_PICTURE=" + std::string(100000, 'P');
  const struct {
    const char* what;
    std::vector<std::string> old;
    size_t segmentsPerPage;
    std::string title;
    std::vector<std::string> saved;
  } cases[] = {
      {"one page stays one page", {"TITLE=Old", "X=kept"}, 255, "New", {"TITLE=New", "X=kept"}},
      {"one page becomes three", {"TITLE=Old", "X=kept"}, 255, std::string(120000, 't'),
       {"TITLE=" + std::string(120000, 't'), "X=kept"}},
      {"a cover over many small pages onto fewer large ones", {"TITLE=Old", picture}, 20, "New",
       {"TITLE=New", picture}},
      {"three pages become one", {"TITLE=" + std::string(120000, 't')}, 255, "Short", {"TITLE=Short"}},
  };
  TempDir dir;
  const std::string file = dir.File("song.opus");
  for (const std::string& leading : {std::string(), test::Tag(3, test::Frame23("TIT2", test::Latin1("T")), 100)}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      OpusFileLayout layout;
      layout.leading = leading;
      layout.tags = OpusTagsPacket("Vendor", c.old);
      layout.tagSegmentsPerPage = c.segmentsPerPage;
      const std::string before = OpusFile(layout);
      WriteFileBytes(file, before);
      TOpus opus;
      ASSERT_TRUE(opus.Load(file));
      opus.Title = c.title;
      ASSERT_TRUE(opus.Save(file)) << opus.LastFailure().detail;
      ExpectSavedAs(before, ReadFileBytes(file), OpusTagsPacket("Vendor", c.saved), leading.size());
      TOpus reloaded;
      ASSERT_TRUE(reloaded.Load(file));
      EXPECT_EQ(reloaded.Title, c.title.substr(0, 250 - 6));
      EXPECT_EQ(reloaded.SampleCount, layout.granule);
    }
  }
}

// The bytes after the comment list are kept as they stand, whatever their first bit
// (RFC 7845, section 5.2, lets a writer drop them when it is 0).
TEST(OpusTest, TheBytesAfterTheCommentListAreKept) {
  TempDir dir;
  const std::string file = dir.File("extra.opus");
  for (const std::string& after : {std::string("\x01" "binary"), std::string("\x80" "binary"), std::string(600, '\x81')}) {
    OpusFileLayout layout;
    layout.tags = OpusTagsPacket("Enc", {"TITLE=Old"}, after);
    const std::string before = OpusFile(layout);
    WriteFileBytes(file, before);
    TOpus opus;
    ASSERT_TRUE(opus.Load(file));
    opus.Title = std::string(70000, 'n');
    ASSERT_TRUE(opus.Save(file));
    ExpectSavedAs(before, ReadFileBytes(file), OpusTagsPacket("Enc", {"TITLE=" + opus.Title.View()}, after));
  }
}

// A page that a save renumbers must have the right checksum: setting one anew would
// hide the damage. A save that renumbers nothing copies such a page as it stands.
TEST(OpusTest, APageToRenumberWithAWrongChecksumIsRefused) {
  TempDir dir;
  const std::string file = dir.File("damaged.opus");
  std::string bytes = OpusFile({});
  const auto pages = test::WalkPages(bytes);
  bytes[pages[3].offset + 100] ^= 1;  // in the data of the second audio page
  WriteFileBytes(file, bytes);
  TOpus opus;
  ASSERT_TRUE(opus.Load(file));
  opus.Title = std::string(70000, 'n');
  EXPECT_FALSE(opus.Save(file));
  EXPECT_EQ(opus.LastFailure().reason, FailureReason::Unrewritable);
  EXPECT_EQ(ReadFileBytes(file), bytes);
  EXPECT_FALSE(test::FileExists(file + "~"));

  opus.Title = "New";
  ASSERT_TRUE(opus.Save(file)) << opus.LastFailure().detail;
  const std::string saved = ReadFileBytes(file);
  const auto now = test::WalkPages(saved);
  EXPECT_EQ(saved.substr(now[2].offset), bytes.substr(pages[2].offset));
}

// Ogg files of other projects that hold other streams (Vorbis, Ogg FLAC, Theora) are
// no Ogg Opus files, nor FLAC files, and a save leaves them as they are.
TEST(OpusTest, OggFilesOfOtherStreamsAreNeither) {
  TempDir dir;
  for (const char* name : {"mutagen/empty.ogg", "mutagen/multipagecomment.ogg", "taglib/empty_flac.oga",
                           "taglib/segfault.oga", "taglib/multiplex.ogg", "taglib/test.ogg"}) {
    SCOPED_TRACE(name);
    const std::string file = test::CopyRealWorldFile(dir, name);
    const std::string before = ReadFileBytes(file);
    TOpus opus;
    EXPECT_FALSE(opus.Load(file));
    EXPECT_EQ(opus.LastFailure().reason, FailureReason::NotRecognised);
    opus.Title = "New";
    EXPECT_FALSE(opus.Save(file));
    TFlac flac;
    EXPECT_FALSE(flac.Load(file));
    EXPECT_EQ(flac.LastFailure().reason, FailureReason::NotRecognised);
    flac.Title = "New";
    EXPECT_FALSE(flac.Save(file));
    EXPECT_EQ(ReadFileBytes(file), before);
  }
}

}  // namespace
}  // namespace sonivert
