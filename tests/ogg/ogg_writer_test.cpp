#include "ogg/ogg_comment_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "ogg/ogg_reader.h"
#include "ogg/ogg_vorbis.h"
#include "tags/vorbis_comment.h"
#include "ogg_fixtures.h"
#include "platform/codepage.h"

namespace sonivert {
namespace {

using namespace ogg;
using namespace vorbis;

using test::CommentPacket;
using test::ReadFileBytes;
using test::ReadStreamComments;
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

// The entries of new content as text: a new one as it stands, an old one as "old"
// and its place in the packet.
std::vector<std::string> Described(const CommentPacketContent& content) {
  std::vector<std::string> described;
  for (const CommentEntry& entry : content.Entries) {
    if (const auto* text = std::get_if<std::string>(&entry))
      described.push_back(*text);
    else
      described.push_back("old " + std::to_string(std::get<CommentString>(entry).Offset));
  }
  return described;
}

TEST(OggCommentPacketTest, ChangedFieldsGetOneNewEntryBeforeTheKeptOnes) {
  const int title = CommentNameIndex("TITLE"), track = CommentNameIndex("TRACKNUMBER");
  VorbisTag read;
  read.HeaderId = "\x03vorbis";
  read.Values[kVendor] = "Enc";
  read.Values[title] = "Old";
  read.Values[track] = "3/12";
  const std::vector<CommentString> old = {{kVendor, 11, 5}, {kOtherName, 24, 3}, {title, 31, 9},
                                          {track, 44, 16},  {kOtherName, 64, 12}};
  VorbisCommentFields fields;
  fields.Title = "T";
  fields.Track = 3;
  fields.Comment = "Caf\xE9";
  const CommentPacketContent content = ChooseCommentContent(fields, read, old);
  EXPECT_EQ(content.HeaderId, "\x03vorbis");
  EXPECT_EQ(content.Vendor.Offset, 11);
  EXPECT_EQ(Described(content), std::vector<std::string>({"TITLE=T", "old 44", "COMMENT=Caf\xC3\xA9", "old 24", "old 64"}));
}

// The bytes of a new packet: the header ID, the vendor string, the count and the
// entries, the old strings read whole from the old packet, over page boundaries and
// in another order than the file's.
TEST(OggCommentPacketTest, LaysOutTheVendorStringTheCountAndTheEntries) {
  TempDir dir;
  const std::string name = dir.File("old.ogg");
  VorbisFileLayout layout;
  const std::string lyrics = "LYRICS=" + std::string(600, 'l');
  layout.commentPacket = CommentPacket("Enc", {"x=1", "TITLE=Old", lyrics, "NoEquals"});
  layout.headerSegmentsPerPage = 1;
  WriteFileBytes(name, VorbisFile(layout));
  platform::File file = platform::File::Open(name, platform::Access::ReadOnly);
  platform::BufferedReader reader(file);
  FileInfo info;
  std::vector<CommentString> notes;
  ASSERT_FALSE(ReadStreamHeaders(reader, info, &notes));
  ASSERT_EQ(notes.size(), 4u);  // the vendor string and the entries with "="

  const CommentPacketContent content = {"\x03vorbis", notes[0], {"TITLE=T", notes[3], notes[1]}};
  const std::string expected = "\x03vorbis" + test::LittleEndian32(3) + "Enc" + test::LittleEndian32(3) +
                               test::LittleEndian32(7) + "TITLE=T" + test::LittleEndian32(lyrics.size()) + lyrics +
                               test::LittleEndian32(3) + "x=1";
  for (size_t piece : {size_t{1}, size_t{7}, expected.size()}) {
    CommentPacketBytes packet(
        content, [&] { return std::make_unique<PacketReader>(reader, info.SecondPageOffset, info.SecondPage); }, name);
    ASSERT_EQ(packet.Length(), expected.size());
    std::string bytes(expected.size(), '\0');
    for (size_t at = 0; at < bytes.size(); at += piece) packet.Read(bytes.data() + at, std::min(piece, bytes.size() - at));
    EXPECT_TRUE(bytes == expected) << piece;
  }
}

class OggSaveTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::SetAnsiCodePage(1252); }

  // Writes the file, loads it, lets `change` edit the fields, saves, and returns the new bytes.
  std::string Saved(const std::string& bytes, const std::function<void(TOggVorbis&)>& change) {
    WriteFileBytes(name_, bytes);
    TOggVorbis ogg;
    EXPECT_TRUE(ogg.Load(name_));
    change(ogg);
    EXPECT_TRUE(ogg.Save(name_)) << ogg.LastFailure().detail;
    EXPECT_FALSE(test::FileExists(name_ + "~"));
    return ReadFileBytes(name_);
  }
  // The same for a save that rewrites the second page alone.
  std::string LoadChangeSave(const std::string& bytes, const std::function<void(TOggVorbis&)>& change,
                             size_t start = 0) {
    const std::string after = Saved(bytes, change);
    test::ExpectOnlySecondPageChanged(bytes, after, start);
    return after;
  }
  // Save gives false for the reason and leaves the file as it was, with no temporary file.
  void ExpectRefused(const std::string& bytes, const TOggVorbis& ogg, const std::string& what,
                     platform::FailureReason reason = platform::FailureReason::Unrewritable) {
    WriteFileBytes(name_, bytes);
    EXPECT_FALSE(ogg.Save(name_)) << what;
    EXPECT_EQ(ogg.LastFailure().reason, reason) << what << ": " << ogg.LastFailure().detail;
    EXPECT_EQ(ReadFileBytes(name_), bytes) << what;
    EXPECT_FALSE(test::FileExists(name_ + "~")) << what;
  }

  TempDir dir_;
  std::string name_ = dir_.File("song.ogg");
};

using Entries = std::vector<std::string>;
using Change = std::function<void(TOggVorbis&)>;

// What a save writes for the comments read: each field keeps its own entries whole
// while it holds what they gave, and the entries of other names follow as they were.
TEST_F(OggSaveTest, UnchangedFieldsAndOtherNamesKeepTheirEntries) {
  const Change none = [](TOggVorbis&) {};
  const std::string longTitle = "TITLE=" + std::string(300, 't');
  const struct {
    Entries before;
    Change change;
    Entries after;
  } cases[] = {
      {{"TITLE=T", "ARTIST=A", "ALBUMARTIST=X", "REPLAYGAIN_TRACK_GAIN=-3 dB"}, none,
       {"TITLE=T", "ARTIST=A", "ALBUMARTIST=X", "REPLAYGAIN_TRACK_GAIN=-3 dB"}},
      {{"replaygain_album_gain=1", "title=t", "Album Artist=Y", "=v", "TITLE =x"}, none,
       {"title=t", "replaygain_album_gain=1", "Album Artist=Y", "=v", "TITLE =x"}},
      {{"title=  Padded  ", "X=1"}, none, {"title=  Padded  ", "X=1"}},
      {{"TITLE=", "X=1"}, none, {"TITLE=", "X=1"}},
      {{"TITLE=A", "TITLE=B", "NoEquals", "X=1", "X=1"}, none, {"TITLE=A", "TITLE=B", "X=1", "X=1"}},
      {{"TITLE=A", "TITLE=B", "X=1"}, [](TOggVorbis& ogg) { ogg.Title = "C"; }, {"TITLE=C", "X=1"}},
      {{"TITLE=T", "X=1"}, [](TOggVorbis& ogg) { ogg.Title = " "; }, {"X=1"}},
      {{"ARTIST=A", "ARTIST=B", "GENRE=Pop"}, [](TOggVorbis& ogg) { ogg.Album = "X"; },
       {"ARTIST=A", "ARTIST=B", "ALBUM=X", "GENRE=Pop"}},
      // A field that took its value from PERFORMER or DESCRIPTION keeps those entries
      // while it is unchanged, and writes nothing; changed, it is written under its own
      // name, and the entries it took its value from go.
      {{"PERFORMER=P"}, none, {"PERFORMER=P"}},
      {{"PERFORMER=P", "TITLE=T"}, [](TOggVorbis& ogg) { ogg.Title = "U"; }, {"TITLE=U", "PERFORMER=P"}},
      {{"PERFORMER=P"}, [](TOggVorbis& ogg) { ogg.Artist = "Q"; }, {"ARTIST=Q"}},
      {{"ARTIST=", "PERFORMER=P"}, none, {"ARTIST=", "PERFORMER=P"}},
      {{"DESCRIPTION=D", "COMMENT="}, none, {"COMMENT=", "DESCRIPTION=D"}},
      {{"DESCRIPTION=D"}, [](TOggVorbis& ogg) { ogg.Comment = "E"; }, {"COMMENT=E"}},
      {{"ARTIST=A", "PERFORMER=P", "PERFORMER=Q"}, none, {"ARTIST=A", "PERFORMER=P", "PERFORMER=Q"}},
      {{"PERFORMER=P", "ARTIST=A"}, [](TOggVorbis& ogg) { ogg.Artist = "B"; }, {"ARTIST=B", "PERFORMER=P"}},
      {{"DESCRIPTION=D", "COMMENT=C"}, none, {"COMMENT=C", "DESCRIPTION=D"}},
      // The track compares as a number, 0 included.
      {{"TRACKNUMBER=3/12", "DATE=2004", "GENRE=Rock"}, none, {"TRACKNUMBER=3/12", "DATE=2004", "GENRE=Rock"}},
      {{"TRACKNUMBER=03"}, [](TOggVorbis& ogg) { ogg.Track = 3; }, {"TRACKNUMBER=03"}},
      {{"TRACKNUMBER=x"}, none, {"TRACKNUMBER=x"}},
      {{"TRACKNUMBER=3/12"}, [](TOggVorbis& ogg) { ogg.Track = 4; }, {"TRACKNUMBER=4"}},
      {{"TRACKNUMBER=3/12"}, [](TOggVorbis& ogg) { ogg.Track = 0; }, {}},
      // Entries are kept whole, however long: the field compares what it read of them.
      {{"LYRICS=" + std::string(400, 'l') + "\xC3\xA9"}, none, {"LYRICS=" + std::string(400, 'l') + "\xC3\xA9"}},
      {{longTitle}, none, {longTitle}},
      {{longTitle}, [](TOggVorbis& ogg) { ogg.Title += "u"; }, {longTitle.substr(0, 250) + "u"}},
      // Text in scripts that the code page lacks reads as "?" and is kept as it was.
      {{"TITLE=\xE6\x97\xA5\xE6\x9C\xAC", "ARTIST=\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE"},
       [](TOggVorbis& ogg) { ogg.Date = "2001"; },
       {"TITLE=\xE6\x97\xA5\xE6\x9C\xAC", "ARTIST=\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE", "DATE=2001"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before.empty() ? "" : c.before[0]);
    VorbisFileLayout layout;
    layout.commentPacket = CommentPacket("Enc", c.before);
    const std::string after = LoadChangeSave(VorbisFile(layout), c.change);
    const test::CommentContent content = ReadStreamComments(after);
    EXPECT_TRUE(content.framed);
    EXPECT_EQ(content.entries, c.after);
  }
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
  const test::CommentContent content = ReadStreamComments(after);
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
  const test::CommentContent content = ReadStreamComments(after);
  EXPECT_TRUE(content.entries.empty());
  EXPECT_TRUE(content.framed);
  const std::string packet = CommentPacket("Enc", {});
  EXPECT_NE(after.find(packet), std::string::npos);
}

TEST_F(OggSaveTest, TheVendorStringIsWrittenAsTheFileHasIt) {
  const struct {
    std::string vendor;
    Entries before;
    Entries after;
  } cases[] = {
      {" " + std::string(300, 'v') + "\n", {}, {}},
      {"", {"Encoder", "TITLE=x"}, {"TITLE=x"}},
      {"TITLE=V", {}, {}},  // the vendor, not a title to write
      {"Enc\xFF\x01", {"X=1"}, {"X=1"}},
  };
  for (const auto& c : cases) {
    VorbisFileLayout layout;
    layout.commentPacket = CommentPacket(c.vendor, c.before);
    const test::CommentContent content = ReadStreamComments(LoadChangeSave(VorbisFile(layout), [](TOggVorbis&) {}));
    EXPECT_EQ(content.vendor, c.vendor);
    EXPECT_EQ(content.entries, c.after) << c.vendor;
  }
}

// A vendor string that looks like an entry is the vendor: it gives no field, and a save
// that clears or sets the title takes effect.
TEST_F(OggSaveTest, AVendorStringLikeAnEntryGivesNoField) {
  const std::string file = test::CopyFindingFile(dir_, "vendor-is-TITLE.ogg");
  for (const std::string title : {"", "New"}) {
    TOggVorbis ogg;
    ASSERT_TRUE(ogg.Load(file));
    EXPECT_EQ(ogg.Title, "");
    EXPECT_EQ(ogg.VendorString, "TITLE=Ghost");
    ogg.Title = title;
    ASSERT_TRUE(ogg.Save(file));
    TOggVorbis reloaded;
    ASSERT_TRUE(reloaded.Load(file));
    EXPECT_EQ(reloaded.Title, title);
    EXPECT_EQ(reloaded.VendorString, "TITLE=Ghost");
    EXPECT_EQ(test::ListComments(file), std::vector<std::string>(title.empty() ? 0 : 1, "TITLE=" + title));
  }
}

TEST_F(OggSaveTest, KeepsALeadingId3v2Tag) {
  VorbisFileLayout layout;
  layout.leading = test::Id3v2Header({0, 0, 2, 1}) + std::string(257, '\x11');
  const std::string after =
      LoadChangeSave(VorbisFile(layout), [](TOggVorbis& ogg) { ogg.Title = "T"; }, layout.leading.size());
  EXPECT_EQ(ReadStreamComments(after, layout.leading.size()).entries, Entries({"TITLE=T"}));
}

// The rewritten file has the permission bits the file had; a read-only file is not
// written at all, whoever saves it.
TEST_F(OggSaveTest, PermissionsAreKeptAndAReadOnlyFileIsLeftAlone) {
  for (const mode_t mode : {0640, 0604, 0664, 0600}) {
    WriteFileBytes(name_, VorbisFile({}));
    ASSERT_EQ(chmod(name_.c_str(), mode), 0);
    TOggVorbis ogg;
    ASSERT_TRUE(ogg.Load(name_));
    ogg.Title = "T";
    EXPECT_TRUE(ogg.Save(name_));
    EXPECT_EQ(platform::FileMode(name_), static_cast<unsigned>(mode)) << std::oct << mode;
    EXPECT_EQ(ReadStreamComments(ReadFileBytes(name_)).entries, Entries({"TITLE=T"}));
  }
  for (const mode_t mode : {0444, 0400, 0464}) {
    const std::string before = VorbisFile({});
    WriteFileBytes(name_, before);
    ASSERT_EQ(chmod(name_.c_str(), mode), 0);
    TOggVorbis ogg;
    ASSERT_TRUE(ogg.Load(name_));
    ogg.Title = "T";
    EXPECT_FALSE(ogg.Save(name_));
    EXPECT_EQ(ogg.LastFailure().reason, platform::FailureReason::ReadOnly) << std::oct << mode;
    EXPECT_EQ(ReadFileBytes(name_), before);
    EXPECT_EQ(platform::FileMode(name_), static_cast<unsigned>(mode)) << std::oct << mode;
    EXPECT_FALSE(test::FileExists(name_ + "~"));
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

  ExpectRefused("not an ogg file at all", ogg, "no Ogg page", platform::FailureReason::NotRecognised);
}

// A comment header of 1,732 bytes on pages of two lacing values: the comment packet
// ends on the fifth page and the setup packet on the sixth (page 5 counted from 0).
VorbisFileLayout SmallHeaderPages() {
  VorbisFileLayout layout;
  layout.commentPacket = CommentPacket("Enc", {"TITLE=T", "COMMENT=" + std::string(1690, 'c')});
  layout.headerSegmentsPerPage = 2;
  return layout;
}

TEST_F(OggSaveTest, HeaderPagesThatCannotBeLaidOutAnewAreLeftAlone) {
  TOggVorbis ogg;
  ogg.Title = "New";
  const std::string file = VorbisFile(SmallHeaderPages());
  ASSERT_EQ(test::WalkPages(file).size(), 7u);
  const size_t setupEnd = 5;  // the page on which the setup packet ends
  const auto changed = [&](size_t page, size_t offset, const std::string& bytes) {
    return test::WithPageBytes(file, page, offset, bytes);
  };
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"another stream's page among the header pages", changed(setupEnd, 14, test::LittleEndian32(0xC4A1))},
      {"a header page with a wrong sequence number", changed(setupEnd, 18, test::LittleEndian32(9))},
      {"a header page of another version", changed(setupEnd, 4, "\x01")},
      {"a header page not marked continued", changed(setupEnd, 5, std::string(1, 0))},
      {"a header page marked as the stream's last", changed(setupEnd, 5, "\x05")},
      {"a header page whose checksum does not match", file.substr(0, test::WalkPages(file)[setupEnd].offset + 40) +
                                                          "X" + file.substr(test::WalkPages(file)[setupEnd].offset + 41)},
      {"a header page cut short by the end of the file", file.substr(0, test::WalkPages(file)[setupEnd].offset + 40)},
  };
  for (const auto& c : cases) ExpectRefused(c.bytes, ogg, c.what);

  // The setup packet shares its last page with the first audio packet.
  const VorbisFileLayout layout = SmallHeaderPages();
  const std::string shared = test::IdentificationPage(layout) +
                             test::PagesOf({layout.commentPacket, layout.setupPacket, "audio"}, 2, 1) +
                             test::OggPage(4, 441000, 6, {std::string(2000, 'A')});
  ExpectRefused(shared, ogg, "a setup packet that does not end at a page boundary");
}

// Saves whose comment header does not fit the second page: the new file is exactly the
// file made of the same pages with the new comment packet laid out on pages of 255
// segments, and every later page of the stream renumbered to follow them.
TEST_F(OggSaveTest, CommentHeadersOfAnySizeAreLaidOutOnNewPages) {
  const std::string chained = VorbisFile([] {
    VorbisFileLayout second;
    second.serial = 0xC4A1;
    second.commentPacket = CommentPacket("Other", {"TITLE=Second stream"});
    return second;
  }());
  const struct {
    const char* what;
    Entries before;
    size_t segmentsPerPage;
    Change change;
    Entries after;
    size_t pagesBefore, pagesAfter;  // header pages after the first
    std::string leading, trailing;
  } cases[] = {
      {"five pages to one", {"TITLE=T", "COMMENT=" + std::string(1700, 'c')}, 2,
       [](TOggVorbis& ogg) { ogg.Comment = "short"; }, {"TITLE=T", "COMMENT=short"}, 5, 1, "", chained},
      {"one page to three", {"TITLE=T"}, 255, [](TOggVorbis& ogg) { ogg.Comment = std::string(140000, 'c'); },
       {"TITLE=T", "COMMENT=" + std::string(140000, 'c')}, 1, 3,
       test::Id3v2Header({0, 0, 2, 1}) + std::string(257, '\x11'), "TAG" + std::string(125, 't')},
      {"two pages to two", {"TITLE=T", "X=" + std::string(70000, 'x')}, 255, [](TOggVorbis& ogg) { ogg.Title = "U"; },
       {"TITLE=U", "X=" + std::string(70000, 'x')}, 2, 2, "", ""},
      {"a picture of 300 KB kept", {"METADATA_BLOCK_PICTURE=" + std::string(300000, 'p'), "ARTIST=A"}, 16,
       [](TOggVorbis& ogg) { ogg.Album = "New"; },
       {"ARTIST=A", "ALBUM=New", "METADATA_BLOCK_PICTURE=" + std::string(300000, 'p')}, 74, 5, "", chained},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VorbisFileLayout layout;
    layout.leading = c.leading;
    layout.commentPacket = CommentPacket("Enc", c.before);
    layout.headerSegmentsPerPage = c.segmentsPerPage;
    layout.earlierAudioPages = 3;
    const std::string before = VorbisFile(layout) + c.trailing;
    VorbisFileLayout expected = layout;
    expected.commentPacket = CommentPacket("Enc", c.after);
    expected.headerSegmentsPerPage = 255;

    const std::string after = Saved(before, c.change);
    EXPECT_TRUE(after == VorbisFile(expected) + c.trailing) << "not the file expected";
    // The pages of the stream: the first, the header pages, three earlier audio pages
    // and the last.
    const auto streamPages = [&](const std::string& bytes) {
      return test::WalkPages(bytes.substr(0, bytes.size() - c.trailing.size()), c.leading.size());
    };
    EXPECT_EQ(streamPages(before).size(), 1 + c.pagesBefore + 4);
    EXPECT_EQ(streamPages(after).size(), 1 + c.pagesAfter + 4);
    for (const test::PageSpan& page : streamPages(after)) EXPECT_TRUE(page.checksumValid);
  }
}

// With the number of header pages unchanged, the later pages are copied byte for byte;
// otherwise a damaged later page keeps its mismatched checksum.
TEST_F(OggSaveTest, LaterPagesMoveOnlyTheirSequenceNumbers) {
  VorbisFileLayout layout = SmallHeaderPages();
  layout.earlierAudioPages = 2;
  std::string before = VorbisFile(layout);
  const std::vector<test::PageSpan> pages = test::WalkPages(before);
  const test::PageSpan damaged = pages[pages.size() - 2];
  before[damaged.offset + 100] ^= 1;

  const std::string after = Saved(before, [](TOggVorbis& ogg) { ogg.Artist = "A"; });
  const std::vector<test::PageSpan> now = test::WalkPages(after);
  ASSERT_EQ(now.size(), 2 + 3u);
  for (size_t i = 0; i < now.size(); ++i) EXPECT_EQ(now[i].checksumValid, i != now.size() - 2) << i;
  EXPECT_EQ(after.substr(now[3].offset, 18), before.substr(damaged.offset, 18));
  EXPECT_EQ(after.substr(now[3].offset + 18, 4), test::LittleEndian32(3));
  EXPECT_EQ(after.substr(now[3].offset + 26, damaged.length - 26), before.substr(damaged.offset + 26, damaged.length - 26));

  // The same header anew on as many pages: the later pages stay as they were.
  VorbisFileLayout onePage;
  onePage.commentPacket = CommentPacket("Enc", {"TITLE=T", "X=" + std::string(70000, 'x')});
  onePage.earlierAudioPages = 2;
  const std::string twoPages = VorbisFile(onePage);
  const std::string saved = Saved(twoPages, [](TOggVorbis& ogg) { ogg.Title = "New title"; });
  const size_t laterBefore = test::WalkPages(twoPages)[3].offset, laterAfter = test::WalkPages(saved)[3].offset;
  EXPECT_EQ(laterAfter, laterBefore + 8);
  EXPECT_TRUE(saved.substr(laterAfter) == twoPages.substr(laterBefore));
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
