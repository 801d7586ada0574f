#include "ogg/ogg_comment_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>

#include "ogg/ogg_reader.h"
#include "ogg/ogg_vorbis.h"
#include "ogg/vorbis_comment.h"
#include "ogg_fixtures.h"
#include "platform/codepage.h"

namespace sonivert {
namespace {

using namespace ogg;

using test::CommentPacket;
using test::ReadFileBytes;
using test::ReadSecondPageComments;
using test::TempDir;
using test::VorbisFile;
using test::VorbisFileLayout;
using test::WriteFileBytes;

// A record as ReadStreamHeaders leaves it, for the given second page.
FileInfo SecondPageInfo(std::vector<uint8_t> lacing, int32_t commentEndInData) {
  FileInfo info;
  info.SecondPageOffset = 58;
  info.SecondPage.SegmentCount = static_cast<uint8_t>(lacing.size());
  std::copy(lacing.begin(), lacing.end(), info.SecondPage.SegmentTable);
  info.CommentEndOffset = 58 + 27 + static_cast<int32_t>(lacing.size()) + commentEndInData;
  return info;
}

std::vector<uint8_t> Table(const FileInfo& info) {
  return {info.SecondPage.SegmentTable, info.SecondPage.SegmentTable + info.SecondPage.SegmentCount};
}

std::vector<uint8_t> Repeat(int count, uint8_t value) { return std::vector<uint8_t>(count, value); }

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(OggSegmentTableTest, TheNewPacketTakesTheOldOnesPlace) {
  // A comment packet of 300 bytes whose last entry ends 299 bytes into the page data,
  // followed by the start of the setup header.
  const std::vector<uint8_t> setup = Join({Repeat(11, 255), {195}});
  FileInfo info = SecondPageInfo(Join({{255, 45}, setup}), 299);
  ASSERT_TRUE(RebuildSegmentTable(info, 400));
  EXPECT_EQ(Table(info), Join({{255, 146}, setup}));
  EXPECT_EQ(info.SecondPage.SegmentCount, 14);

  // A length that is a multiple of 255 ends with a lacing value of 0.
  info = SecondPageInfo(Join({{255, 45}, setup}), 299);
  ASSERT_TRUE(RebuildSegmentTable(info, 509));
  EXPECT_EQ(Table(info), Join({{255, 255, 0}, setup}));

  // Everything after the last entry read stays with the packet.
  info = SecondPageInfo({100, 7}, 90);
  ASSERT_TRUE(RebuildSegmentTable(info, 20));
  EXPECT_EQ(Table(info), std::vector<uint8_t>({30, 7}));
}

TEST(OggSegmentTableTest, UnsoundRewritesLeaveThePageAlone) {
  const struct {
    const char* what;
    std::vector<uint8_t> lacing;
    int32_t commentEnd;
    size_t packetLength;
  } cases[] = {
      {"the packet goes on to the next page", Repeat(16, 255), 4000, 100},
      {"no segments", {}, 0, 100},
      {"the entries end after the packet", {100, 50}, 100, 100},
      {"the entries end past the page", {100, 50}, 200, 100},
      {"no comment header was read", {100, 50}, -85 - 2, 100},
      {"more than 255 segments", Join({{100}, Repeat(200, 255), {3}}), 99, 54 * 255 - 1},
  };
  for (const auto& c : cases) {
    FileInfo info = SecondPageInfo(c.lacing, c.commentEnd);
    const std::vector<uint8_t> before = Table(info);
    EXPECT_FALSE(RebuildSegmentTable(info, c.packetLength)) << c.what;
    EXPECT_EQ(Table(info), before) << c.what;
  }
  // The largest table that fits.
  FileInfo info = SecondPageInfo(Join({{100}, Repeat(200, 255), {3}}), 99);
  EXPECT_TRUE(RebuildSegmentTable(info, 54 * 255 - 2));
  EXPECT_EQ(info.SecondPage.SegmentCount, 255);
}

TEST(OggCommentPacketTest, LaysOutTheFieldsThenTheKeptEntries) {
  FileInfo info;
  std::memcpy(info.CommentHeader.HeaderId, "\x03vorbis", 7);
  info.CommentHeader.Values[kVendor] = "Enc";
  EXPECT_EQ(BuildCommentPacket(info, {}), "\x03vorbis" + test::LittleEndian32(3) + "Enc" + test::LittleEndian32(0));

  info.CommentHeader.Values[kComment] = "Caf\xE9";
  info.CommentHeader.Values[kTitle] = "T";
  EXPECT_EQ(BuildCommentPacket(info, {"x=1", "REPLAYGAIN=2"}),
            "\x03vorbis" + test::LittleEndian32(3) + "Enc" + test::LittleEndian32(4) + test::LittleEndian32(7) +
                "TITLE=T" + test::LittleEndian32(13) + "COMMENT=Caf\xC3\xA9" + test::LittleEndian32(3) + "x=1" +
                test::LittleEndian32(12) + "REPLAYGAIN=2");
}

class OggSaveTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::SetAnsiCodePage(1252); }

  // Writes the file, loads it, lets `change` edit the fields, saves, and returns the new bytes.
  template <typename Change>
  std::string LoadChangeSave(const std::string& bytes, Change change, size_t start = 0) {
    WriteFileBytes(name_, bytes);
    TOggVorbis ogg;
    EXPECT_TRUE(ogg.Load(name_));
    change(ogg);
    EXPECT_TRUE(ogg.Save(name_));
    const std::string after = ReadFileBytes(name_);
    test::ExpectOnlySecondPageChanged(bytes, after, start);
    EXPECT_FALSE(test::FileExists(name_ + "~"));
    return after;
  }
  std::vector<std::string> SavedEntries(const std::vector<std::string>& entries, std::string vendor = "Enc") {
    VorbisFileLayout layout;
    layout.commentPacket = CommentPacket(vendor, entries);
    const std::string after = LoadChangeSave(VorbisFile(layout), [](TOggVorbis&) {});
    const test::CommentContent content = ReadSecondPageComments(after);
    EXPECT_TRUE(content.framed);
    return content.entries;
  }
  // Save gives false and leaves the file as it was, with no temporary file.
  void ExpectRefused(const std::string& bytes, const TOggVorbis& ogg, const std::string& what) {
    WriteFileBytes(name_, bytes);
    EXPECT_FALSE(ogg.Save(name_)) << what;
    EXPECT_EQ(ReadFileBytes(name_), bytes) << what;
    EXPECT_FALSE(test::FileExists(name_ + "~")) << what;
  }

  TempDir dir_;
  std::string name_ = dir_.File("song.ogg");
};

using Entries = std::vector<std::string>;

TEST_F(OggSaveTest, KeepsTheEntriesItDoesNotManage) {
  const struct {
    Entries before;
    Entries after;
  } cases[] = {
      {{"TITLE=T", "ARTIST=A", "ALBUMARTIST=X", "REPLAYGAIN_TRACK_GAIN=-3 dB"},
       {"TITLE=T", "ARTIST=A", "ALBUMARTIST=X", "REPLAYGAIN_TRACK_GAIN=-3 dB"}},
      {{"replaygain_album_gain=1", "title=t", "Album Artist=Y", "=v", "TITLE =x"},
       {"TITLE=t", "replaygain_album_gain=1", "Album Artist=Y", "=v", "TITLE =x"}},
      {{"PERFORMER=P"}, {"ARTIST=P"}},
      {{"DESCRIPTION=D", "COMMENT="}, {"COMMENT=D"}},
      {{"TITLE=A", "TITLE=B", "NoEquals", "X=1", "X=1"}, {"TITLE=B", "X=1", "X=1"}},
      {{"TRACKNUMBER=3/12", "DATE=2004", "GENRE=Rock"}, {"TRACKNUMBER=3", "DATE=2004", "GENRE=Rock"}},
      {{"LYRICS=" + std::string(400, 'l') + "\xC3\xA9"}, {"LYRICS=" + std::string(400, 'l') + "\xC3\xA9"}},
      // A known name is read from its first 250 bytes only.
      {{"TITLE=" + std::string(300, 't')}, {"TITLE=" + std::string(244, 't')}},
  };
  for (const auto& c : cases) EXPECT_EQ(SavedEntries(c.before), c.after) << c.before[0];
}

TEST_F(OggSaveTest, WritesTheFieldsTrimmedAndInUtf8) {
  VorbisFileLayout layout;
  layout.commentPacket = CommentPacket("Enc", {"TITLE=Old", "X=1"});
  const std::string after = LoadChangeSave(VorbisFile(layout), [](TOggVorbis& ogg) {
    ogg.Title = "  Song  ";
    ogg.Artist = "Zo\xEB";
    ogg.Album = " \t ";
    ogg.Track = 300;
    ogg.Date = "2004";
    ogg.Genre = "Rock";
    ogg.Comment = std::string(300, 'c');
  });
  const test::CommentContent content = ReadSecondPageComments(after);
  EXPECT_EQ(content.vendor, "Enc");
  EXPECT_EQ(content.entries, Entries({"TITLE=Song", "ARTIST=Zo\xC3\xAB", "TRACKNUMBER=300", "DATE=2004", "GENRE=Rock",
                                      "COMMENT=" + std::string(300, 'c'), "X=1"}));
  TOggVorbis reloaded;
  ASSERT_TRUE(reloaded.Load(name_));
  EXPECT_EQ(reloaded.Track, 300);
  EXPECT_EQ(reloaded.Artist, "Zo\xEB");
}

TEST_F(OggSaveTest, TrackZeroAndEmptyFieldsWriteNoEntry) {
  VorbisFileLayout layout;
  layout.commentPacket = CommentPacket("Enc", {"TITLE=Old", "TRACKNUMBER=4"});
  const std::string after = LoadChangeSave(VorbisFile(layout), [](TOggVorbis& ogg) {
    ogg.Title.clear();
    ogg.Track = 0;
  });
  const test::CommentContent content = ReadSecondPageComments(after);
  EXPECT_TRUE(content.entries.empty());
  EXPECT_TRUE(content.framed);
  const std::string packet = CommentPacket("Enc", {});
  EXPECT_NE(after.find(packet), std::string::npos);
}

TEST_F(OggSaveTest, TheVendorStringIsWrittenAsRead) {
  VorbisFileLayout layout;
  layout.commentPacket = CommentPacket(" " + std::string(300, 'v'), {});
  const std::string after = LoadChangeSave(VorbisFile(layout), [](TOggVorbis&) {});
  EXPECT_EQ(ReadSecondPageComments(after).vendor, std::string(249, 'v'));
  layout.commentPacket = CommentPacket("", {"Encoder", "TITLE=x"});
  EXPECT_EQ(ReadSecondPageComments(LoadChangeSave(VorbisFile(layout), [](TOggVorbis&) {})).vendor, "Encoder");
}

TEST_F(OggSaveTest, KeepsALeadingId3v2Tag) {
  VorbisFileLayout layout;
  layout.leading = test::Id3v2Header({0, 0, 2, 1}) + std::string(257, '\x11');
  const std::string after =
      LoadChangeSave(VorbisFile(layout), [](TOggVorbis& ogg) { ogg.Title = "T"; }, layout.leading.size());
  EXPECT_EQ(ReadSecondPageComments(after, layout.leading.size()).entries, Entries({"TITLE=T"}));
}

TEST_F(OggSaveTest, PermissionsAreKeptWithOwnerWriteAdded) {
  const struct {
    mode_t before;
    mode_t after;
  } cases[] = {{0444, 0644}, {0640, 0640}, {0604, 0604}, {0400, 0600}};
  for (const auto& c : cases) {
    WriteFileBytes(name_, VorbisFile({}));
    ASSERT_EQ(chmod(name_.c_str(), c.before), 0);
    TOggVorbis ogg;
    ASSERT_TRUE(ogg.Load(name_));
    ogg.Title = "T";
    EXPECT_TRUE(ogg.Save(name_));
    EXPECT_EQ(platform::FileMode(name_), static_cast<unsigned>(c.after)) << std::oct << c.before;
    EXPECT_EQ(ReadSecondPageComments(ReadFileBytes(name_)).entries, Entries({"TITLE=T"}));
  }
}

TEST_F(OggSaveTest, AnOldTemporaryFileIsReplacedAndGone) {
  WriteFileBytes(name_ + "~", "stale");
  LoadChangeSave(VorbisFile({}), [](TOggVorbis& ogg) { ogg.Title = "T"; });
  EXPECT_FALSE(test::FileExists(name_ + "~"));
}

TEST_F(OggSaveTest, UnsoundRewritesGiveFalseAndLeaveTheFile) {
  TOggVorbis ogg;
  ogg.Title = "T";
  VorbisFileLayout layout;

  layout.commentPacket = CommentPacket("Enc", {"TITLE=A"}, 2);
  layout.commentPacket.pop_back();  // the framing byte
  layout.setupPacket = test::LittleEndian32(2) + "XY" + std::string(100, 'S');
  ExpectRefused(VorbisFile(layout), ogg, "the entries run on into the setup packet");
  layout.setupPacket = std::string(300, 'S');

  layout.commentPacket = CommentPacket("Enc", {"TITLE=A"}, 0xFFFFFFFF);
  ExpectRefused(VorbisFile(layout), ogg, "a negative entry count");

  layout.commentPacket = CommentPacket("Enc", {"TITLE=A"}, 0x7FFFFFFF);
  ExpectRefused(VorbisFile(layout), ogg, "2^31 - 1 entries");

  layout.commentPacket = CommentPacket("Enc", {"TITLE=A"});
  layout.commentPacket[0] = 5;
  ExpectRefused(VorbisFile(layout), ogg, "no comment header");

  layout.commentPacket = CommentPacket("Enc", {"TITLE=A"});
  layout.commentPacket.pop_back();
  ExpectRefused(VorbisFile(layout), ogg, "no framing byte");

  layout.commentPacket = CommentPacket("Enc", {"TITLE=A"});
  std::string noPage = VorbisFile(layout);
  noPage[58] = 'X';
  ExpectRefused(noPage, ogg, "no page where the second is expected");

  // The reader takes the second page to begin right after the 30-byte identification
  // packet; a first page whose own table says otherwise would be cut by the rewrite.
  for (int lacing : {20, 40}) {
    std::string overrun = VorbisFile(layout);
    overrun[27] = static_cast<char>(lacing);
    ExpectRefused(overrun, ogg, "a first page of " + std::to_string(lacing) + " data bytes");
  }

  TOggVorbis tooLong;
  tooLong.Comment = std::string(255 * 255, 'c');
  ExpectRefused(VorbisFile(layout), tooLong, "comments too long for one page");

  ExpectRefused("not an ogg file at all", ogg, "no Ogg page");
}

TEST_F(OggSaveTest, AMissingFileRaisesTheOpenError) {
  TOggVorbis ogg;
  EXPECT_THROW(ogg.Save(dir_.File("gone.ogg")), platform::FileOpenError);
  EXPECT_FALSE(test::FileExists(dir_.File("gone.ogg~")));
}

TEST_F(OggSaveTest, AFileOf2GiBOrMoreIsLeftAlone) {
  const std::string start = VorbisFile({});
  WriteFileBytes(name_, start);
  ASSERT_EQ(truncate(name_.c_str(), int64_t{1} << 31), 0);  // sparse
  TOggVorbis ogg;
  EXPECT_FALSE(ogg.Load(name_));
  EXPECT_EQ(ogg.FileSize, 0);
  ogg.Title = "T";
  EXPECT_FALSE(ogg.Save(name_));
  struct stat info;
  ASSERT_EQ(stat(name_.c_str(), &info), 0);
  EXPECT_EQ(info.st_size, int64_t{1} << 31);
  EXPECT_FALSE(test::FileExists(name_ + "~"));
  platform::File file = platform::File::Open(name_, platform::Access::ReadOnly);
  std::string head(start.size(), '\0');
  file.ReadExact(head.data(), head.size());
  EXPECT_EQ(head, start);
}

TEST_F(OggSaveTest, AnyDamageGivesAResultAndAFalseSaveLeavesTheFile) {
  VorbisFileLayout layout;
  layout.commentPacket = CommentPacket("Enc", {"TITLE=A", "X=1", "ARTIST=" + std::string(260, 'b')});
  const std::string whole = VorbisFile(layout);
  TOggVorbis ogg;
  ogg.Title = "T";
  // Every header byte of the first two pages and of the comment packet set to 0x00 and to 0xFF.
  for (size_t at = 0; at < 58 + 27 + 3 + 350; ++at) {
    for (char value : {'\0', '\xFF'}) {
      std::string damaged = whole;
      damaged[at] = value;
      WriteFileBytes(name_, damaged);
      TOggVorbis loaded;
      loaded.Load(name_);
      if (!ogg.Save(name_)) {
        EXPECT_EQ(ReadFileBytes(name_), damaged) << at;
      }
      EXPECT_FALSE(test::FileExists(name_ + "~")) << at;
    }
  }
}

}  // namespace
}  // namespace sonivert
