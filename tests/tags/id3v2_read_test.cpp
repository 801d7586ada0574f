#include <gtest/gtest.h>

#include "id3_fixtures.h"
#include "support/test_support.h"
#include "tags/id3v2.h"
#include "tags/id3v2_frames.h"
#include "tags/id3v2_header.h"

namespace sonivert {
namespace {

using test::AudioBytes;
using test::BigEndian32;
using test::Bytes;
using test::Frame22;
using test::Frame23;
using test::Frame24;
using test::Latin1;
using test::Syncsafe;
using test::Tag;
using test::TempDir;
using test::WriteFileBytes;

class ID3v2LoadTest : public ::testing::Test {
 protected:
  // Loads `bytes` as a file; the load must succeed.
  TID3v2 Load(const std::string& bytes) {
    WriteFileBytes(path_, bytes);
    TID3v2 tag;
    EXPECT_TRUE(tag.Load(path_));
    return tag;
  }
  // Loads a version 2.3 tag of these frames, with padding, before some audio.
  TID3v2 Load23(const std::string& frames) { return Load(Tag(3, frames, 100) + AudioBytes(200)); }

  TempDir dir_;
  std::string path_ = dir_.File("song.mp3");
};

TEST_F(ID3v2LoadTest, HeaderAndTotalSize) {
  const std::string header = "ID3" + Bytes({3, 0, 0, 0, 0, 2, 1});
  const struct {
    const char* what;
    std::string head;
    size_t fileSize;
    bool exists;
    int32_t size;
  } cases[] = {
      {"plain", header, 300, true, 267},
      {"footer flag", "ID3" + Bytes({3, 0, 0x10, 0, 0, 2, 1}), 300, true, 277},
      {"tag as long as the file", header, 267, true, 267},
      {"tag longer than the file", header, 266, true, 0},
      {"tag longer than the file, 200", header, 200, true, 0},
      {"size bytes taken whole", "ID3" + Bytes({3, 0, 0, 0, 0, 0, 0x80}), 300, true, 138},
      {"a whole byte adds to its neighbour", "ID3" + Bytes({3, 0, 0, 0, 0, 1, 0x80}), 300, true, 266},
      {"largest size bytes", "ID3" + Bytes({3, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), 300, true, 0},
      {"empty tag", "ID3" + Bytes({3, 0, 0, 0, 0, 0, 0}), 10, true, 10},
      {"lower case", "id3" + Bytes({3, 0, 0, 0, 0, 2, 1}), 300, false, 0},
      {"not a tag", "RIFF" + Bytes({3, 0, 0, 0, 2, 1}), 300, false, 0},
  };
  for (const auto& c : cases) {
    std::string file = c.head;
    file.resize(c.fileSize, '\0');
    const TID3v2 tag = Load(file);
    EXPECT_EQ(tag.Exists(), c.exists) << c.what;
    EXPECT_EQ(tag.Size(), c.size) << c.what;
    EXPECT_EQ(tag.VersionID(), c.exists ? 3 : 0) << c.what;
  }
}

TEST_F(ID3v2LoadTest, ReadHeaderFillsTheRecord) {
  WriteFileBytes(path_, "ID3" + Bytes({4, 1, 0x10, 0, 0, 2, 1}) + std::string(300, '\0'));
  TagInfo info;
  ASSERT_TRUE(ReadHeader(path_, info));
  EXPECT_EQ(std::string(info.ID, 3), "ID3");
  EXPECT_EQ(info.MajorVersion, 4);
  EXPECT_EQ(info.Revision, 1);
  EXPECT_EQ(info.Flags, 0x10);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.SizeBytes), 4), Bytes({0, 0, 2, 1}));
  EXPECT_EQ(info.FileSize, 310);
  EXPECT_EQ(TotalTagSize(info), 277);

  WriteFileBytes(path_, "ID3" + Bytes({3, 0, 0, 0, 0}));
  EXPECT_FALSE(ReadHeader(path_, info));
  EXPECT_FALSE(ReadHeader(dir_.File("missing.mp3"), info));
}

TEST_F(ID3v2LoadTest, ShortMissingOrOddFilesFail) {
  TID3v2 tag;
  WriteFileBytes(path_, "ID3" + Bytes({3, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(tag.Load(path_));
  EXPECT_FALSE(tag.Exists());
  EXPECT_FALSE(tag.Load(dir_.File("missing.mp3")));
  EXPECT_FALSE(tag.Load(dir_.Path()));
}

TEST_F(ID3v2LoadTest, UnknownVersionsGiveNoFields) {
  for (int version : {0, 1, 5, 0xFF}) {
    const TID3v2 tag =
        Load(Tag(static_cast<uint8_t>(version), Frame23("TIT2", Latin1("Title")), 50) + AudioBytes(10));
    EXPECT_TRUE(tag.Exists());
    EXPECT_EQ(tag.VersionID(), version);
    EXPECT_EQ(tag.Size(), 10 + 16 + 50);
    EXPECT_EQ(tag.Title(), "") << version;
  }
}

TEST_F(ID3v2LoadTest, LoadResetsEveryField) {
  TID3v2 tag = Load23(Frame23("TIT2", Latin1("Title")) + Frame23("TRCK", Latin1("4")));
  EXPECT_EQ(tag.Title(), "Title");
  WriteFileBytes(path_, AudioBytes(300));
  ASSERT_TRUE(tag.Load(path_));
  EXPECT_FALSE(tag.Exists());
  EXPECT_EQ(tag.Title(), "");
  EXPECT_EQ(tag.Track(), 0);
  EXPECT_EQ(tag.Size(), 0);
}

TEST_F(ID3v2LoadTest, FieldsFromTheirFrames) {
  const TID3v2 tag =
      Load23(Frame23("TIT2", Latin1("Title")) + Frame23("TPE1", Latin1("Artist")) +
             Frame23("TALB", Latin1("Album")) + Frame23("TRCK", Latin1("3/12")) +
             Frame23("TYER", Latin1("1999")) + Frame23("TCON", Latin1("(17)Rock")) +
             Frame23("COMM", Latin1("eng") + Bytes({0}) + "Nice") + Frame23("TCOM", Latin1("Composer")) +
             Frame23("TENC", Latin1("Encoder")) + Frame23("TCOP", Latin1("Copyright")) +
             Frame23("TLAN", Latin1("eng")) + Frame23("WXXX", Bytes({0, 0}) + "http://a.b/") +
             Frame23("TOPE", Latin1("Original")) + Frame23("TEDT", Latin1("Editor")));
  EXPECT_EQ(tag.Title(), "Title");
  EXPECT_EQ(tag.Artist(), "Artist");
  EXPECT_EQ(tag.Album(), "Album");
  EXPECT_EQ(tag.Track(), 3);
  EXPECT_EQ(tag.Year(), "1999");
  EXPECT_EQ(tag.Genre(), "Rock");
  EXPECT_EQ(tag.Comment(), "Nice");
  EXPECT_EQ(tag.Composer(), "Composer");
  EXPECT_EQ(tag.Encoder(), "Encoder");
  EXPECT_EQ(tag.Copyright(), "Copyright");
  EXPECT_EQ(tag.Language(), "eng");
  EXPECT_EQ(tag.Link(), "http://a.b/");
  EXPECT_EQ(tag.OrigArtist(), "Original");
}

TEST_F(ID3v2LoadTest, FallbackFrames) {
  TID3v2 tag = Load23(Frame23("TOPE", Latin1("X")) + Frame23("TDRC", Latin1("2004-05-01")) +
                      Frame23("TIT1", Latin1("Group")) + Frame23("TOAL", Latin1("Original album")));
  EXPECT_EQ(tag.Artist(), "X");
  EXPECT_EQ(tag.OrigArtist(), "X");
  EXPECT_EQ(tag.Year(), "2004");
  EXPECT_EQ(tag.Title(), "Group");
  EXPECT_EQ(tag.Album(), "Original album");

  // A main frame of blank text gives way to its fallback.
  tag = Load23(Frame23("TYER", Latin1("  ")) + Frame23("TDRC", Latin1("2004")) +
               Frame23("TIT2", Latin1("Title")) + Frame23("TIT1", Latin1("Group")));
  EXPECT_EQ(tag.Year(), "2004");
  EXPECT_EQ(tag.Title(), "Title");
}

TEST_F(ID3v2LoadTest, FrameEncodings) {
  const struct {
    const char* what;
    std::string data;
    std::string title;
  } cases[] = {
      {"Latin-1 stripped", Latin1("Hello  "), "Hello"},
      {"UTF-16", Bytes({1, 0xFF, 0xFE, 'H', 0, 'i', 0}), "Hi"},
      {"UTF-16BE", Bytes({2, 0, 'H', 0, 'i'}), "Hi"},
      {"UTF-8", Bytes({3, 'C', 'a', 'f', 0xC3, 0xA9}), Bytes({'C', 'a', 'f', 0xE9})},
      {"encoding 4 is not captured", Bytes({4, 'H', 'i'}), "Group"},
      {"encoding 0xFF is not captured", Bytes({0xFF, 'H', 'i'}), "Group"},
  };
  for (const auto& c : cases) {
    const TID3v2 tag = Load23(Frame23("TIT1", Latin1("Group")) + Frame23("TIT2", c.data));
    EXPECT_EQ(tag.Title(), c.title) << c.what;
  }
}

TEST_F(ID3v2LoadTest, GenreText) {
  const struct {
    std::string text;
    std::string genre;
  } cases[] = {
      {"(17)Rock", "Rock"}, {"(17)", ""}, {"Rock (live)", ""}, {"Rock", "Rock"}, {"(1)(2) Pop", " Pop"},
  };
  for (const auto& c : cases) EXPECT_EQ(Load23(Frame23("TCON", Latin1(c.text))).Genre(), c.genre) << c.text;
}

TEST_F(ID3v2LoadTest, TrackText) {
  const struct {
    std::string text;
    uint16_t track;
  } cases[] = {
      {"3/12", 3},   {"03", 3}, {"$10", 16}, {"0x10", 16}, {"A1", 0},         {"3 /12", 0},
      {"-1", 65535}, {"", 0},   {"/5", 0},   {"65537", 1}, {"4294967296", 0}, {"  7", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(Load23(Frame23("TRCK", Latin1(c.text))).Track(), c.track) << c.text;
}

TEST_F(ID3v2LoadTest, DescribedFrames) {
  EXPECT_EQ(Load23(Frame23("COMM", Latin1("eng") + "desc" + Bytes({0}) + "Nice")).Comment(), "Nice");
  EXPECT_EQ(Load23(Frame23("COMM", Latin1("eng") + Bytes({0}) + "Nice")).Comment(), "Nice");
  EXPECT_EQ(Load23(Frame23("WXXX", Bytes({0, 0}) + "http://a.b/")).Link(), "http://a.b/");
  EXPECT_EQ(Load23(Frame23("WXXX", Bytes({1, 0xFF, 0xFE, 'x', 0, 0, 0}) + "http://a.b/")).Link(),
            "http://a.b/");
}

TEST_F(ID3v2LoadTest, LaterFrameReplacesEarlier) {
  EXPECT_EQ(Load23(Frame23("TALB", Latin1("One")) + Frame23("TALB", Latin1("Two"))).Album(), "Two");
  // A frame of size 0 replaces the earlier one with empty text.
  EXPECT_EQ(
      Load23(Frame23("TALB", Latin1("One")) + Frame23("TALB", "") + Frame23("TOAL", Latin1("Old"))).Album(),
      "Old");
}

TEST_F(ID3v2LoadTest, Version23FlagsSkipOnlyCompressedFrames) {
  const struct {
    uint8_t format;
    std::string title;
  } cases[] = {{0x80, "Next"}, {0xC0, "Next"}, {0x40, "Hi"}, {0x20, "Hi"}, {0x01, "Hi"}};
  for (const auto& c : cases) {
    const TID3v2 tag = Load23(Frame23("TIT2", Latin1("Hi"), 0, c.format) + Frame23("TPE1", Latin1("Next")) +
                              Frame23("TIT1", Latin1("Next")));
    EXPECT_EQ(tag.Title(), c.title) << int{c.format};
    EXPECT_EQ(tag.Artist(), "Next") << int{c.format};
  }
}

TEST_F(ID3v2LoadTest, LargeFrameGivesItsFirst500Bytes) {
  const std::string data = Latin1(std::string(1999, 'a'));
  const TID3v2 tag = Load23(Frame23("TIT2", data) + Frame23("TPE1", Latin1("Artist")));
  EXPECT_EQ(tag.Title(), std::string(499, 'a'));
  EXPECT_EQ(tag.Artist(), "Artist");
}

// Version 2.4 frame sizes are syncsafe: a frame of 200 bytes stands as 00 00 01 48.
TEST_F(ID3v2LoadTest, Version24SyncsafeFrameSizes) {
  const std::string frame = Frame24("TIT2", Latin1(std::string(199, 't')));
  ASSERT_EQ(frame.substr(4, 4), Bytes({0, 0, 1, 0x48}));
  const TID3v2 tag =
      Load(Tag(4, Frame24("TALB", Latin1("Album")) + frame + Frame24("TPE1", Latin1("Artist")), 64) +
           AudioBytes(300));
  EXPECT_EQ(tag.Album(), "Album");
  EXPECT_EQ(tag.Title(), std::string(199, 't'));
  EXPECT_EQ(tag.Artist(), "Artist");
}

TEST_F(ID3v2LoadTest, ExtendedHeaderIsSkipped) {
  const std::string frames = Frame24("TIT2", Latin1("Title")) + Frame24("TPE1", Latin1("Artist"));
  const std::string frames23 = Frame23("TIT2", Latin1("Title")) + Frame23("TPE1", Latin1("Artist"));
  const struct {
    const char* what;
    uint8_t version;
    std::string body;
    std::string title;
  } cases[] = {
      // Version 2.3: a plain size that leaves out its own 4 bytes.
      {"2.3, 6 bytes", 3, BigEndian32(6) + Bytes({0, 0, 0, 0, 0, 0}) + frames23, "Title"},
      {"2.3, with CRC", 3, BigEndian32(10) + Bytes({0x80, 0, 0, 0, 0, 0, 1, 2, 3, 4}) + frames23, "Title"},
      // Version 2.4: a syncsafe size that counts them.
      {"2.4, 6 bytes", 4, Syncsafe(6) + Bytes({1, 0}) + frames, "Title"},
      {"2.4, with CRC", 4, Syncsafe(12) + Bytes({1, 0x20, 5, 1, 2, 3, 4, 5}) + frames, "Title"},
      {"2.4, size beyond the tag", 4, Syncsafe(0x0FFFFFFF) + Bytes({1, 0}) + frames, ""},
      {"2.4, size 0", 4, Syncsafe(0) + Bytes({1, 0}) + frames, ""},
  };
  for (const auto& c : cases) {
    const TID3v2 tag = Load(Tag(c.version, c.body, 30, 0x40) + AudioBytes(100));
    EXPECT_EQ(tag.Title(), c.title) << c.what;
  }
  // Version 2.2 knows no extended header: the frames start right after the header.
  EXPECT_EQ(Load(Tag(2, Frame22("TT2", Latin1("Title")), 20, 0x40)).Title(), "Title");
}

TEST_F(ID3v2LoadTest, Version24FormatFlags) {
  const std::string hi = Latin1("Hi");
  const struct {
    const char* what;
    uint8_t flags;
    std::string data;
    std::string title;  // "Group" when the frame is not captured
  } cases[] = {
      {"none", 0x00, hi, "Hi"},
      {"compressed", 0x08, hi, "Group"},
      {"compressed with length", 0x09, Syncsafe(3) + hi, "Group"},
      {"encrypted", 0x04, hi, "Group"},
      {"undefined 0x80", 0x80, hi, "Group"},
      {"undefined 0x20", 0x20, hi, "Group"},
      {"undefined 0x10", 0x10, hi, "Group"},
      {"group byte", 0x40, Bytes({0x81}) + hi, "Hi"},
      {"data length indicator", 0x01, Syncsafe(3) + hi, "Hi"},
      {"group and data length", 0x41, Bytes({0x81}) + Syncsafe(3) + hi, "Hi"},
      {"unsynchronised", 0x02, Bytes({1, 0xFF, 0x00, 0xFE, 'H', 0, 'i', 0}), "Hi"},
      {"unsynchronised with length", 0x03, Syncsafe(7) + Bytes({1, 0xFF, 0x00, 0xFE, 'H', 0, 'i', 0}), "Hi"},
      {"shorter than its indicator", 0x01, Bytes({0, 0, 0}), "Group"},
  };
  for (const auto& c : cases) {
    const TID3v2 tag = Load(Tag(4,
                                Frame24("TIT1", Latin1("Group")) + Frame24("TIT2", c.data, 0, c.flags) +
                                    Frame24("TPE1", Latin1("Artist")),
                                40) +
                            AudioBytes(100));
    EXPECT_EQ(tag.Title(), c.title) << c.what;
    EXPECT_EQ(tag.Artist(), "Artist") << c.what;
  }
}

// Undoing the unsynchronisation comes before the first 500 bytes are taken.
TEST_F(ID3v2LoadTest, UnsynchronisedValueIsTakenAfterResynchronising) {
  std::string data = Bytes({0});
  for (int i = 0; i < 600; ++i) data += Bytes({0xFF, 0x00});
  const TID3v2 tag = Load(Tag(4, Frame24("TIT2", data, 0, 0x02), 10) + AudioBytes(10));
  EXPECT_EQ(tag.Title(), std::string(499, '\xFF'));
}

TEST_F(ID3v2LoadTest, WalkEnds) {
  const std::string title = Frame23("TIT2", Latin1("Title"));
  const std::string artist = Frame23("TPE1", Latin1("Artist"));
  // Not a frame: the walk stops there, and what came before stays.
  EXPECT_EQ(Load23(title + "tPE1" + BigEndian32(7) + Bytes({0, 0}) + Latin1("Artist")).Artist(), "");
  EXPECT_EQ(Load23(title + "tPE1" + BigEndian32(7) + Bytes({0, 0}) + Latin1("Artist")).Title(), "Title");
  EXPECT_EQ(Load23(title + "1PE1" + BigEndian32(7) + Bytes({0, 0}) + Latin1("Artist")).Artist(), "");
  // A declared size of 2^31 or more ends the walk.
  EXPECT_EQ(Load23(std::string("TPE1") + BigEndian32(0x80000000) + Bytes({0, 0}) + Latin1("Artist")).Artist(),
            "");
  // Frames after the end of the tag are not read.
  TID3v2 tag = Load(Tag(3, title) + artist + AudioBytes(100));
  EXPECT_EQ(tag.Title(), "Title");
  EXPECT_EQ(tag.Artist(), "");
  // A footer ends the walk like padding.
  tag = Load(Tag(4, Frame24("TIT2", Latin1("Title")), 0, 0x10) + "3DI" + Bytes({4, 0, 0x10}) + Syncsafe(16) +
             AudioBytes(50));
  EXPECT_EQ(tag.Size(), 10 + 16 + 10);
  EXPECT_EQ(tag.Title(), "Title");
}

TEST_F(ID3v2LoadTest, FrameRunningPastTheFileEnd) {
  // The tag claims the whole file; the last frame declares more data than is left.
  const std::string head = Frame23("TIT2", Latin1("Title"));
  const auto load = [&](uint32_t declared, size_t present) {
    std::string body =
        head + "TPE1" + BigEndian32(declared) + Bytes({0, 0}) + Latin1(std::string(present - 1, 'a'));
    return Load(Tag(3, body));
  };
  // Fewer bytes than the value needs: not captured.
  EXPECT_EQ(load(300, 200).Artist(), "");
  EXPECT_EQ(load(300, 200).Title(), "Title");
  // A large frame whose first 500 bytes are there gives them.
  EXPECT_EQ(load(5000, 600).Artist(), std::string(499, 'a'));
}

TEST_F(ID3v2LoadTest, Version22Frames) {
  const TID3v2 tag = Load(
      Tag(2,
          Frame22("TT2", Latin1("Hi")) + Frame22("TP1", Latin1("Artist")) + Frame22("TAL", Latin1("Album")) +
              Frame22("TRK", Latin1("5/9")) + Frame22("TOR", Latin1("1970-01-01")) +
              Frame22("TCO", Latin1("(8)Jazz")) + Frame22("COM", Latin1("eng") + Bytes({0}) + "Comment") +
              Frame22("TCM", Latin1("Composer")) + Frame22("TEN", Latin1("Encoder")) +
              Frame22("TCR", Latin1("Copyright")) + Frame22("TLA", Latin1("eng")) +
              Frame22("WXX", Bytes({0, 0}) + "http://a.b/") + Frame22("TOA", Latin1("Orig")),
          30) +
      AudioBytes(50));
  EXPECT_EQ(tag.VersionID(), 2);
  EXPECT_EQ(tag.Title(), "Hi");
  EXPECT_EQ(tag.Artist(), "Artist");
  EXPECT_EQ(tag.Album(), "Album");
  EXPECT_EQ(tag.Track(), 5);
  EXPECT_EQ(tag.Year(), "1970");
  EXPECT_EQ(tag.Genre(), "Jazz");
  EXPECT_EQ(tag.Comment(), "Comment");
  EXPECT_EQ(tag.Composer(), "Composer");
  EXPECT_EQ(tag.Encoder(), "Encoder");
  EXPECT_EQ(tag.Copyright(), "Copyright");
  EXPECT_EQ(tag.Language(), "eng");
  EXPECT_EQ(tag.Link(), "http://a.b/");
  EXPECT_EQ(tag.OrigArtist(), "");  // "TOA" stands in for the artist only
}

// The frame header alone: the caller's size rule decides how the four size bytes read.
TEST(FrameHeaderTest, DecodesByVersionAndSizeRule) {
  using id3v2::FrameSizeRule;
  const struct {
    const char* what;
    std::string bytes;
    uint8_t version;
    FrameSizeRule rule;
    std::string id;
    uint32_t size;
    uint8_t statusFlags, formatFlags;
    bool syncsafeSize;
  } cases[] = {
      {"2.3 plain", "TIT2" + Bytes({0, 0, 1, 0x80, 0x40, 0x80}), 3, FrameSizeRule::Plain, "TIT2", 0x180, 0x40, 0x80,
       true},
      {"2.4 syncsafe", "TIT2" + Bytes({0, 0, 1, 0x7F, 0x20, 0x01}), 4, FrameSizeRule::Syncsafe, "TIT2", 255, 0x20,
       0x01, true},
      {"2.4 syncsafe, a byte above 0x7F", "TIT2" + Bytes({0, 0, 1, 0x80, 0, 0}), 4, FrameSizeRule::Syncsafe, "TIT2",
       256, 0, 0, false},
      {"2.4 plain", "TIT2" + Bytes({0, 0, 1, 0x80, 0, 0}), 4, FrameSizeRule::Plain, "TIT2", 0x180, 0, 0, true},
      {"2.2, either rule", "TT2" + Bytes({0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF}), 2, FrameSizeRule::Syncsafe, "TT2", 256, 0,
       0, true},
  };
  for (const auto& c : cases) {
    const auto bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
    const id3v2::FrameHeader frame = id3v2::ParseFrameHeader({bytes, c.bytes.size()}, c.version, c.rule);
    EXPECT_EQ(frame.id, c.id) << c.what;
    EXPECT_EQ(frame.dataSize, c.size) << c.what;
    EXPECT_EQ(frame.statusFlags, c.statusFlags) << c.what;
    EXPECT_EQ(frame.formatFlags, c.formatFlags) << c.what;
    EXPECT_EQ(frame.syncsafeSize, c.syncsafeSize) << c.what;
    EXPECT_EQ(id3v2::FrameHeaderSize(c.version), c.version == 2 ? 6 : 10) << c.what;
  }
}

TEST(FrameHeaderTest, WritesTheVersion23Layout) {
  std::string bytes;
  id3v2::AppendFrameHeader(bytes, {"APIC", 0x01020304, 0x80, 0x40});
  EXPECT_EQ(bytes, "APIC" + Bytes({1, 2, 3, 4, 0x80, 0x40}));
  const auto encoded = reinterpret_cast<const unsigned char*>(bytes.data());
  const id3v2::FrameHeader read = id3v2::ParseFrameHeader({encoded, bytes.size()}, 3, id3v2::FrameSizeRule::Plain);
  EXPECT_EQ(read.dataSize, 0x01020304u);
  EXPECT_EQ(read.statusFlags, 0x80);
  EXPECT_EQ(read.formatFlags, 0x40);
}

}  // namespace
}  // namespace sonivert
