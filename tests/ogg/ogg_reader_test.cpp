#include "ogg/ogg_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "ogg/ogg_vorbis.h"
#include "tags/vorbis_comment.h"
#include "ogg_fixtures.h"
#include "platform/codepage.h"

namespace sonivert {
namespace {

using namespace std::string_literals;
using test::CommentPacket;
using test::TempDir;
using test::VorbisFile;
using test::VorbisFileLayout;
using test::WriteFileBytes;

class OggReaderTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::SetAnsiCodePage(1252); }

  // Loads the bytes as a file; the result of Load is in `loaded`.
  TOggVorbis Load(const std::string& bytes) {
    WriteFileBytes(name_, bytes);
    TOggVorbis ogg;
    loaded = ogg.Load(name_);
    return ogg;
  }
  TOggVorbis LoadComments(const std::string& vendor, const std::vector<std::string>& entries,
                          std::optional<uint32_t> count = std::nullopt) {
    VorbisFileLayout layout;
    layout.commentPacket = CommentPacket(vendor, entries, count);
    return Load(VorbisFile(layout));
  }

  TempDir dir_;
  std::string name_ = dir_.File("song.ogg");
  bool loaded = false;
};

TEST_F(OggReaderTest, ReadsTheStreamFacts) {
  const TOggVorbis ogg = Load(VorbisFile({}));
  EXPECT_TRUE(loaded);
  EXPECT_EQ(ogg.FileSize, static_cast<int32_t>(VorbisFile({}).size()));
  EXPECT_EQ(ogg.ChannelCount, 2);
  EXPECT_EQ(ogg.SampleRate, 44100);
  EXPECT_EQ(ogg.BitRateNominal, 128);
  EXPECT_EQ(ogg.SampleCount, 441000);
  EXPECT_EQ(ogg.LeadingTagSize, 0);
  EXPECT_EQ(ogg.ChannelMode(), "Stereo");
  EXPECT_DOUBLE_EQ(ogg.Duration(), 10.0);
  EXPECT_TRUE(ogg.Valid());
  EXPECT_EQ(ogg.VendorString, "Enc");
}

TEST_F(OggReaderTest, HeaderNumbers) {
  const struct {
    uint32_t sampleRate;
    int32_t nominal;
    uint16_t heldNominal;
  } cases[] = {
      {96000, 112500, 112},  // halves to the even neighbour
      {192000, 113500, 114},
      {4294967295, 320000, 320},  // the rate in all its 32 bits
      {8000, -1, 0},  // an unset nominal rate
      {65535, 499, 0},
      {65536, 500, 0},
      {44100, 1500, 2},
  };
  for (const auto& c : cases) {
    VorbisFileLayout layout;
    layout.sampleRate = c.sampleRate;
    layout.nominalBitRate = c.nominal;
    const TOggVorbis ogg = Load(VorbisFile(layout));
    EXPECT_EQ(ogg.SampleRate, c.sampleRate);
    EXPECT_EQ(ogg.BitRateNominal, c.heldNominal) << c.nominal;
  }
}

TEST_F(OggReaderTest, CommentEntries) {
  const struct {
    std::string vendor;
    std::vector<std::string> entries;
    std::string title, artist, album, comment, vendorString;
  } cases[] = {
      {"Enc", {"title=Abc", "TITLE=Def", "ALBUMARTIST=X"}, "Def", "", "", "", "Enc"},
      {"Enc", {"ARTIST=", "PERFORMER=P"}, "", "P", "", "", "Enc"},
      {"Enc", {"ARTIST=A", "PERFORMER=P"}, "", "A", "", "", "Enc"},
      {"Enc", {"COMMENT=C", "DESCRIPTION=D"}, "", "", "", "C", "Enc"},
      {"Enc", {"description=D"}, "", "", "", "D", "Enc"},
      {"Enc", {"TITLE=A", "TITLE="}, "", "", "", "", "Enc"},             // a later empty value wins
      {"Enc", {"TITLE =x", "=y", "Album=  B  "}, "", "", "B", "", "Enc"},  // a space before "=" matches nothing
      {"Enc", {"TiTlE=a=b"}, "a=b", "", "", "", "Enc"},
      {"", {"NoEquals", "Second", "TITLE=T"}, "T", "", "", "", "NoEquals"},
      {"TITLE=V", {}, "", "", "", "", "TITLE=V"},                        // a vendor string is no entry
      {"TITLE=V", {"NoEquals"}, "", "", "", "", "TITLE=V"},
      {"  Enc  ", {"  TITLE=x  "}, "x", "", "", "", "Enc"},
      {"Enc", {"TITLE=a\0b"s}, "a\0b"s, "", "", "", "Enc"},
  };
  for (const auto& c : cases) {
    const TOggVorbis ogg = LoadComments(c.vendor, c.entries);
    EXPECT_TRUE(loaded);
    const std::string where = c.vendor + (c.entries.empty() ? "" : " " + c.entries[0]);
    EXPECT_EQ(ogg.Title, c.title) << where;
    EXPECT_EQ(ogg.Artist, c.artist) << where;
    EXPECT_EQ(ogg.Album, c.album) << where;
    EXPECT_EQ(ogg.Comment, c.comment) << where;
    EXPECT_EQ(ogg.VendorString, c.vendorString) << where;
  }
}

TEST_F(OggReaderTest, ValuesAreTrimmedThenDecodedFromUtf8) {
  EXPECT_EQ(LoadComments("Enc", {"TITLE=  Caf\xC3\xA9  "}).Title, "Caf\xE9");
  EXPECT_EQ(LoadComments("Enc", {"TITLE=A\xE2\x82"}).Title, "A??");
  EXPECT_EQ(LoadComments("Enc", {"TITLE=AB\xF0\x9F\x98\x80" "CD"}).Title, "AB?CD");
  platform::SetAnsiCodePage(1251);
  EXPECT_EQ(LoadComments("Enc", {"ARTIST=\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE"}).Artist, "\xCA\xE8\xED\xEE");
}

TEST_F(OggReaderTest, TheViewsReadTheFirst250BytesOfAStringAndTheFieldsTheWholeValue) {
  const TOggVorbis ogg = LoadComments(std::string(300, 'v'), {"TITLE=" + std::string(300, 't'), "ARTIST=B"});
  EXPECT_EQ(ogg.VendorString, std::string(250, 'v'));
  EXPECT_EQ(ogg.Title, std::string(244, 't'));
  EXPECT_EQ(ogg.Title.Text(), test::U(std::string(300, 't')));
  EXPECT_EQ(ogg.Artist, "B");
}

TEST_F(OggReaderTest, TheFieldsAreTheValuesInEveryScriptWhole) {
  std::string cyrillic;
  for (int i = 0; i < 150; ++i) cyrillic += "Ж";
  const struct {
    std::string entry;
    std::string text;  // UTF-8
  } cases[] = {
      {"TITLE=  " + cyrillic + "  ", cyrillic},
      {"TITLE=夜に駆ける Ελλάδα Łódź", "夜に駆ける Ελλάδα Łódź"},
      {"TITLE=AB\xF0\x9F\x98\x80" "CD", "AB\U0001F600CD"},
      // Each byte that starts no well-formed sequence: U+FFFD.
      {"TITLE=A\xE2\x82", "A\uFFFD\uFFFD"},
      {"TITLE=a\xFF" "b", "a\uFFFDb"},
  };
  for (const auto& c : cases) {
    const TOggVorbis ogg = LoadComments("Enc", {c.entry});
    EXPECT_EQ(ogg.Title.Text(), test::U(c.text)) << c.entry;
  }
  // The view of 150 letters: what their first 250 bytes give, 122 of them.
  platform::SetAnsiCodePage(1251);
  EXPECT_EQ(LoadComments("Enc", {"TITLE=" + cyrillic}).Title, std::string(122, '\xC6'));
}

TEST_F(OggReaderTest, ANegativeEntryCountReadsTheVendorStringOnly) {
  const TOggVorbis ogg = LoadComments("Enc", {"TITLE=A"}, 0xFFFFFFFF);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(ogg.VendorString, "Enc");
  EXPECT_EQ(ogg.Title, "");
}

// The comment packet on pages of one segment, 255 bytes each: what a page boundary cuts
// is read on from the next page. Where that page does not continue the packet the
// reading stops as at the end of the file: the entries read so far stand, the one cut
// off with what was read of it, and the file cannot be saved.
TEST_F(OggReaderTest, TheCommentPacketIsReadAcrossPages) {
  // After a vendor string of v bytes come the entry count at 11 + v, the title's length
  // at 15 + v and its text at 19 + v; the artist's text follows at 34 + v.
  const std::vector<std::string> entries = {"TITLE=Title", "ARTIST=" + std::string(600, 'a'), "ALBUM=Album"};
  const std::string cutArtist(250 - 7, 'a');
  const auto onPage = [](size_t page, size_t offset, std::string bytes) {
    return [=](const std::string& file) { return test::WithPageBytes(file, page, offset, bytes); };
  };
  const auto none = [](const std::string& file) { return file; };
  const struct {
    const char* what;
    size_t vendorLength;
    std::function<std::string(const std::string&)> change;
    std::string title, artist, album;
  } cases[] = {
      {"an entry count cut by a boundary", 242, none, "Title", cutArtist, "Album"},
      {"an entry length cut by a boundary", 238, none, "Title", cutArtist, "Album"},
      {"an entry cut by a boundary", 232, none, "Title", cutArtist, "Album"},
      {"the rest of a long entry skipped over three pages", 200, none, "Title", cutArtist, "Album"},
      // With v = 200 the artist's text begins 21 bytes before the end of the first page.
      {"a page not marked continued", 200, onPage(2, 5, std::string(1, 0)), "Title", std::string(14, 'a'), ""},
      {"a page of another stream", 200, onPage(2, 14, test::LittleEndian32(0xC4A1)), "Title", std::string(14, 'a'), ""},
      {"no page where one should follow", 200, onPage(2, 0, "OggX"), "Title", std::string(14, 'a'), ""},
      {"a gap before the next page",
       200, [](const std::string& file) { return file.substr(0, test::WalkPages(file)[2].offset) + std::string(1, 0) +
                                                 file.substr(test::WalkPages(file)[2].offset); },
       "Title", std::string(14, 'a'), ""},
      {"the end of the file", 200, [](const std::string& file) { return file.substr(0, test::WalkPages(file)[2].offset); },
       "Title", std::string(14, 'a'), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VorbisFileLayout layout;
    layout.commentPacket = CommentPacket(std::string(c.vendorLength, 'v'), entries);
    layout.headerSegmentsPerPage = 1;
    const std::string file = c.change(VorbisFile(layout));
    TOggVorbis ogg = Load(file);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(ogg.VendorString, std::string(std::min<size_t>(c.vendorLength, 250), 'v'));
    EXPECT_EQ(ogg.Title, c.title);
    EXPECT_EQ(ogg.Artist, c.artist);
    EXPECT_EQ(ogg.Album, c.album);
    if (c.album.empty()) {
      EXPECT_FALSE(ogg.Save(name_));
      EXPECT_TRUE(test::ReadFileBytes(name_) == file);
    }
  }
}

TEST_F(OggReaderTest, ClaimedCountsAndLengthsStopAtTheEndOfTheFile) {
  // 2^31 - 1 entries: the reading walks on through the setup packet to the end of the
  // second page, which the last page does not continue.
  TOggVorbis ogg = LoadComments("Enc", {"TITLE=A"}, 0x7FFFFFFF);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(ogg.Title, "A");
  VorbisFileLayout layout;
  layout.setupPacket = std::string(300, '\0');  // 75 empty entries, then the last page
  layout.commentPacket = CommentPacket("Enc", {"TITLE=A"}, 0x7FFFFFFF);
  ogg = Load(VorbisFile(layout));
  EXPECT_TRUE(loaded);
  EXPECT_EQ(ogg.Title, "A");
  // An entry that claims 4 GiB.
  layout.commentPacket = "\x03vorbis" + test::LittleEndian32(3) + "Enc" + test::LittleEndian32(2) +
                       test::LittleEndian32(0xFFFFFFFF) + "TITLE=Z";
  ogg = Load(VorbisFile(layout));
  EXPECT_TRUE(loaded);
  EXPECT_EQ(ogg.Title, "Z");
  EXPECT_EQ(ogg.VendorString, "Enc");
}

TEST_F(OggReaderTest, TrackNumbers) {
  const struct {
    const char* text;
    uint16_t track;
  } cases[] = {
      {"3/12", 3}, {"7", 7},    {"300", 300},   {"70000", 4464},  {"-1", 65535}, {"+5", 5},
      {"A1", 0},   {"x", 0},    {"", 0},        {"/5", 0},        {"3 /4", 0},   {" 3", 0},
      {"$1F", 0},  {"0x10", 0}, {"2147483647", 65535}, {"2147483648", 0}, {"-", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseTrackNumber(c.text), c.track) << c.text;
  EXPECT_EQ(LoadComments("Enc", {"TRACKNUMBER= 300/400 "}).Track, 300);
}

TEST_F(OggReaderTest, ALeadingId3v2TagIsSkipped) {
  const struct {
    std::string header;
    int padding;
    int32_t size;
  } cases[] = {
      {test::Id3v2Header({0, 0, 2, 1}), 257, 267},
      {test::Id3v2Header({0, 0, 2, 1}, 0x10), 267, 277},
      {test::Id3v2Header({0, 0, 0, 0x80}), 128, 138},  // bit 7 of a size byte counts
  };
  for (const auto& c : cases) {
    VorbisFileLayout layout;
    layout.leading = c.header + std::string(c.padding, '\0');
    const TOggVorbis ogg = Load(VorbisFile(layout));
    EXPECT_TRUE(loaded) << c.size;
    EXPECT_EQ(ogg.LeadingTagSize, c.size);
    EXPECT_DOUBLE_EQ(ogg.Duration(), 10.0);
  }
  // A tag that claims more than the file counts as none: the file then begins with
  // "ID3", not with a page.
  VorbisFileLayout layout;
  layout.leading = test::Id3v2Header({0x7F, 0x7F, 0x7F, 0x7F}) + std::string(100, '\0');
  EXPECT_EQ(Load(VorbisFile(layout)).LeadingTagSize, 0);
  EXPECT_FALSE(loaded);
}

TEST_F(OggReaderTest, FilesThatAreNotOggVorbis) {
  std::string notVorbis = VorbisFile({});
  notVorbis[28] = 0x7F;  // the first packet's type byte
  const std::string cases[] = {"", "OggS", "RIFF....WAVE", std::string(5000, '\0'), notVorbis,
                               VorbisFile({}).substr(0, 32)};
  for (const std::string& bytes : cases) {
    const TOggVorbis ogg = Load(bytes);
    EXPECT_FALSE(loaded) << bytes.size();
    EXPECT_EQ(ogg.FileSize, 0);
    EXPECT_FALSE(ogg.Valid());
  }
}

TEST_F(OggReaderTest, ASecondPacketThatIsNoCommentHeaderLeavesTheFieldsEmpty) {
  VorbisFileLayout layout;
  layout.commentPacket = CommentPacket("Enc", {"TITLE=A"});
  layout.commentPacket[0] = 5;
  const TOggVorbis ogg = Load(VorbisFile(layout));
  EXPECT_TRUE(loaded);
  EXPECT_EQ(ogg.Title, "");
  EXPECT_EQ(ogg.VendorString, "");
  EXPECT_EQ(ogg.Track, 0);
  EXPECT_TRUE(ogg.Valid());
}

TEST_F(OggReaderTest, TheLastPageGivesTheSampleCount) {
  VorbisFileLayout layout;
  layout.audio = "end";
  // All 64 bits count: a day of 192 kHz audio has more samples than 32 bits hold.
  layout.granule = 0x100000005;
  EXPECT_EQ(Load(VorbisFile(layout)).SampleCount, 0x100000005);
  layout.granule = -1;
  EXPECT_EQ(Load(VorbisFile(layout)).SampleCount, -1);
  layout.granule = -(int64_t{1} << 32) + 441000;
  EXPECT_EQ(Load(VorbisFile(layout)).SampleCount, -(int64_t{1} << 32) + 441000);
  // The last page begins within 12,060 bytes of the end, or it is not found.
  layout.granule = 441000;
  EXPECT_EQ(Load(VorbisFile(layout) + std::string(12000, 'x')).SampleCount, 441000);
  EXPECT_EQ(Load(VorbisFile(layout) + std::string(12100, 'x')).SampleCount, 0);
  // The page found nearest the end wins.
  const std::string last = test::OggPage(4, 777, 3, {"more"});
  EXPECT_EQ(Load(VorbisFile(layout) + last).SampleCount, 777);
}

TEST_F(OggReaderTest, AMissingFileRaisesTheOpenErrorAndLeavesTheObjectReset) {
  TOggVorbis ogg = LoadComments("Enc", {"TITLE=A"});
  ASSERT_EQ(ogg.Title, "A");
  const std::string missing = dir_.File("gone.ogg");
  try {
    ogg.Load(missing);
    FAIL() << "no error";
  } catch (const platform::FileOpenError& error) {
    EXPECT_NE(std::string(error.what()).find(missing), std::string::npos);
  }
  EXPECT_EQ(ogg.Title, "");
  EXPECT_EQ(ogg.FileSize, 0);
  EXPECT_THROW(ogg.Load(dir_.Path()), platform::FileOpenError);
}

TEST_F(OggReaderTest, AnyCutOfAFileGivesAResult) {
  VorbisFileLayout layout;
  layout.leading = test::Id3v2Header({0, 0, 0, 20}) + std::string(20, '\0');
  layout.commentPacket = CommentPacket("Enc", {"TITLE=A", "ARTIST=" + std::string(300, 'b')});
  const std::string whole = VorbisFile(layout);
  // The tag counts once the file holds it (30 bytes), and the identification header
  // once its first seven bytes are there.
  for (size_t length = 0; length < whole.size(); ++length) {
    Load(whole.substr(0, length));
    EXPECT_EQ(loaded, length >= 30 + 28 + 7) << length;
  }
}

TEST(OggStreamFactsTest, DurationBitRateAndValid) {
  const struct {
    int32_t fileSize;
    int32_t leadingTagSize;
    uint8_t channels;
    uint32_t sampleRate;
    uint16_t nominal;
    int64_t sampleCount;
    double duration;
    uint16_t bitRate;
    bool valid;
  } cases[] = {
      {160000, 0, 2, 44100, 128, 441000, 10.0, 128, true},
      {160267, 267, 2, 44100, 128, 441000, 10.0, 128, true},  // the leading tag is no stream
      {1600000, 0, 2, 44100, 128, 0, 100.0, 128, true},       // no last page: the nominal estimate
      {1600000, 0, 1, 44100, 128, 0, 200.0, 64, true},
      {1600000, 0, 2, 44100, 128, -1, 100.0, 128, true},
      {1600000, 0, 2, 44100, 0, 0, 0.0, 0, false},
      {160000, 0, 2, 0, 128, 441000, 0.0, 0, false},          // no sample rate
      {160000, 0, 6, 44100, 128, 441000, 10.0, 128, false},   // six channels
      {1000, 0, 2, 44100, 128, 4410, 0.1, 80, false},         // 0.1 seconds is too short
      {1000, 0, 2, 44100, 128, 4411, 4411.0 / 44100, 80, true},
      {100, 0, 2, 44100, 128, 441000, 10.0, 0, false},        // 0.08 kbit/s rounds to 0
      {125, 0, 2, 8000, 0, 16000, 2.0, 0, false},             // 0.5 rounds to even 0
      {375, 0, 2, 8000, 0, 16000, 2.0, 2, true},              // 1.5 rounds to even 2
      {1920000, 0, 2, 192000, 0, 1920000, 10.0, 1536, true},  // rates above 16 bits
      // 12.4 hours at 192 kHz: a sample count above 32 bits
      {715827883, 0, 2, 192000, 0, int64_t{1} << 33, 8589934592.0 / 192000, 128, true},
      // negative, whatever the low 32 bits: the nominal estimate
      {1600000, 0, 2, 192000, 128, -(int64_t{1} << 32) + 441000, 100.0, 128, true},
  };
  for (const auto& c : cases) {
    TOggVorbis ogg;
    ogg.FileSize = c.fileSize;
    ogg.LeadingTagSize = c.leadingTagSize;
    ogg.ChannelCount = c.channels;
    ogg.SampleRate = c.sampleRate;
    ogg.BitRateNominal = c.nominal;
    ogg.SampleCount = c.sampleCount;
    EXPECT_DOUBLE_EQ(ogg.Duration(), c.duration) << c.fileSize << " " << c.sampleCount;
    EXPECT_EQ(ogg.BitRate(), c.bitRate) << c.fileSize << " " << c.sampleCount;
    EXPECT_EQ(ogg.Valid(), c.valid) << c.fileSize << " " << c.sampleCount;
  }
}

TEST(OggStreamFactsTest, ChannelModes) {
  const struct {
    uint8_t channels;
    const char* mode;
  } cases[] = {{0, "Unknown"}, {1, "Mono"}, {2, "Stereo"}, {6, "Unknown"}, {255, "Unknown"}};
  for (const auto& c : cases) {
    TOggVorbis ogg;
    ogg.ChannelCount = c.channels;
    EXPECT_EQ(ogg.ChannelMode(), c.mode) << int{c.channels};
  }
}

}  // namespace
}  // namespace sonivert
