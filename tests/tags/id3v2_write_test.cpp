#include <gtest/gtest.h>
#include <sys/stat.h>

#include "id3_fixtures.h"
#include "platform/file.h"
#include "support/test_support.h"
#include "tags/id3v2.h"

namespace sonivert {
namespace {

using test::AudioBytes;
using test::BigEndian32;
using test::Bytes;
using test::Frame22;
using test::Frame23;
using test::Frame24;
using test::Latin1;
using test::ReadFileBytes;
using test::Syncsafe;
using test::Tag;
using test::TempDir;
using test::WriteFileBytes;

const std::string kEditorFrame = Frame23("TEDT", Latin1("Zelvora editor 00001"));

// The tag that Save writes: version 2.3 header, the frames, zero padding.
std::string Written(const std::string& frames, size_t totalSize) {
  return Tag(3, frames, totalSize - 10 - frames.size());
}

class ID3v2SaveTest : public ::testing::Test {
 protected:
  TID3v2 WithTitle(std::string_view title) {
    TID3v2 tag;
    tag.SetTitle(title);
    return tag;
  }

  TempDir dir_;
  std::string path_ = dir_.File("song.mp3");
};

TEST_F(ID3v2SaveTest, FileWithoutTagGetsA4096ByteTag) {
  const std::string audio = AudioBytes(5000);
  WriteFileBytes(path_, audio);
  ASSERT_TRUE(WithTitle("AB").Save(path_));
  const std::string file = ReadFileBytes(path_);
  ASSERT_EQ(file.size(), 4096 + audio.size());
  EXPECT_EQ(file.substr(0, 10), "ID3" + Bytes({3, 0, 0, 0, 0, 0x1F, 0x76}));
  EXPECT_EQ(file.substr(10, 13), Bytes({0x54, 0x49, 0x54, 0x32, 0, 0, 0, 3, 0, 0, 0, 0x41, 0x42}));
  EXPECT_EQ(file.substr(23, 31),
            Bytes({0x54, 0x45, 0x44, 0x54, 0, 0, 0, 0x15, 0, 0, 0}) + "Zelvora editor 00001");
  EXPECT_EQ(file.substr(54, 4042), std::string(4042, '\0'));
  EXPECT_EQ(file.substr(4096), audio);

  // Saving again finds room in place.
  ASSERT_TRUE(WithTitle("AB").Save(path_));
  EXPECT_EQ(ReadFileBytes(path_), file);
}

TEST_F(ID3v2SaveTest, EveryFieldAsAFrame) {
  WriteFileBytes(path_, AudioBytes(100));
  TID3v2 tag;
  tag.SetTitle("Title");
  tag.SetArtist("Artist");
  tag.SetAlbum("Album");
  tag.SetTrack(7);
  tag.SetYear("1999");
  tag.SetGenre("Rock");
  tag.SetComment("Nice");
  tag.SetComposer("Composer");
  tag.SetEncoder("Encoder");
  tag.SetCopyright("Copyright");
  tag.SetLanguage("eng");
  tag.SetLink("http://a.b/");
  tag.SetOrigArtist("Orig");
  ASSERT_TRUE(tag.Save(path_));
  const std::string frames =
      Frame23("TIT2", Latin1("Title")) + Frame23("TPE1", Latin1("Artist")) +
      Frame23("TALB", Latin1("Album")) + Frame23("TRCK", Latin1("7")) + Frame23("TYER", Latin1("1999")) +
      Frame23("TCON", Latin1("Rock")) +
      Bytes({0x43, 0x4F, 0x4D, 0x4D, 0, 0, 0, 9, 0, 0, 0, 0x65, 0x6E, 0x67, 0, 0x4E, 0x69, 0x63, 0x65}) +
      Frame23("TCOM", Latin1("Composer")) + Frame23("TENC", Latin1("Encoder")) +
      Frame23("TCOP", Latin1("Copyright")) + Frame23("TLAN", Latin1("eng")) +
      Frame23("WXXX", Bytes({0, 0}) + "http://a.b/") + Frame23("TOPE", Latin1("Orig")) + kEditorFrame;
  EXPECT_EQ(ReadFileBytes(path_), Written(frames, 4096) + AudioBytes(100));
}

TEST_F(ID3v2SaveTest, EmptyFieldsGiveNoFrames) {
  WriteFileBytes(path_, AudioBytes(100));
  TID3v2 tag;
  ASSERT_TRUE(tag.Save(path_));
  EXPECT_EQ(ReadFileBytes(path_), Written(kEditorFrame, 4096) + AudioBytes(100));
}

TEST_F(ID3v2SaveTest, SettersStripBothEnds) {
  TID3v2 tag;
  tag.SetTitle("  Title  ");
  tag.SetComment(Bytes({0, '\t', 'A', 0, 'B', '\n', 0}));
  tag.SetLink(" http://a.b/ ");
  EXPECT_EQ(tag.Title(), "Title");
  EXPECT_EQ(tag.Comment(), Bytes({'A', 0, 'B'}));
  EXPECT_EQ(tag.Link(), "http://a.b/");
  tag.SetTrack(65535);
  EXPECT_EQ(tag.Track(), 65535);
}

TEST_F(ID3v2SaveTest, OldTagWithRoomIsWrittenInPlace) {
  // A version 2.4 tag of 1024 bytes: written as version 2.3 in the same 1024 bytes.
  const std::string audio = AudioBytes(3000) + "TAG" + std::string(125, 'v');  // ID3v1 stays
  WriteFileBytes(path_, Tag(4, Frame24("TIT2", Latin1("Old")), 1024 - 10 - 14) + audio);
  ASSERT_TRUE(WithTitle("AB").Save(path_));
  const std::string file = ReadFileBytes(path_);
  EXPECT_EQ(file.substr(0, 10), "ID3" + Bytes({3, 0, 0, 0, 0, 0x07, 0x76}));
  EXPECT_EQ(file, Written(Frame23("TIT2", Latin1("AB")) + kEditorFrame, 1024) + audio);

  // A tag of exactly the needed size: in place, no padding.
  WriteFileBytes(path_, Tag(3, std::string(44, '\0')) + audio);
  ASSERT_TRUE(WithTitle("AB").Save(path_));
  EXPECT_EQ(ReadFileBytes(path_), Tag(3, Frame23("TIT2", Latin1("AB")) + kEditorFrame) + audio);
}

TEST_F(ID3v2SaveTest, FooterIsCoveredInPlace) {
  const std::string audio = AudioBytes(700);
  const std::string old =
      Tag(4, Frame24("TIT2", Latin1("Old")), 200, 0x10) + "3DI" + Bytes({4, 0, 0x10}) + Syncsafe(214);
  WriteFileBytes(path_, old + audio);
  ASSERT_TRUE(WithTitle("AB").Save(path_));
  EXPECT_EQ(ReadFileBytes(path_), Written(Frame23("TIT2", Latin1("AB")) + kEditorFrame, old.size()) + audio);
}

TEST_F(ID3v2SaveTest, RebuildCases) {
  const std::string audio = AudioBytes(2000);
  const std::string frames = Frame23("TIT2", Latin1("AB")) + kEditorFrame;
  const struct {
    const char* what;
    std::string old;
    std::string after;  // what follows the new tag
  } cases[] = {
      {"old tag larger than 4096", Tag(3, Frame23("TIT2", Latin1("Old")), 10000 - 10 - 14) + audio, audio},
      {"old tag too small", Tag(3, "", 20) + audio, audio},
      {"tag larger than the file", Tag(3, "", 5000).substr(0, 300) + audio,
       Tag(3, "", 5000).substr(0, 300) + audio},
      {"tag and nothing else", Tag(3, Frame23("TIT2", Latin1("Old")), 6000), ""},
      {"not a tag", "ID4" + audio, "ID4" + audio},
  };
  for (const auto& c : cases) {
    WriteFileBytes(path_, c.old);
    ASSERT_TRUE(WithTitle("AB").Save(path_)) << c.what;
    EXPECT_EQ(ReadFileBytes(path_), Written(frames, 4096) + c.after) << c.what;
    EXPECT_FALSE(test::FileExists(path_ + "~")) << c.what;
  }
}

TEST_F(ID3v2SaveTest, FramesLargerThan4096BytesRebuildAtTheirSize) {
  WriteFileBytes(path_, AudioBytes(1000));
  TID3v2 tag;
  tag.SetComment(std::string(5000, 'c'));
  ASSERT_TRUE(tag.Save(path_));
  const std::string frames =
      Frame23("COMM", Latin1("eng") + Bytes({0}) + std::string(5000, 'c')) + kEditorFrame;
  const std::string expected = Tag(3, frames) + AudioBytes(1000);
  EXPECT_EQ(ReadFileBytes(path_), expected);
  ASSERT_TRUE(tag.Save(path_));
  EXPECT_EQ(ReadFileBytes(path_), expected);
}

TEST_F(ID3v2SaveTest, FilesThatCannotBeSaved) {
  const std::string shortFile = "ID3" + Bytes({3, 0});
  WriteFileBytes(path_, shortFile);
  EXPECT_FALSE(WithTitle("AB").Save(path_));
  EXPECT_EQ(ReadFileBytes(path_), shortFile);
  EXPECT_FALSE(WithTitle("AB").Save(dir_.File("missing.mp3")));
  EXPECT_FALSE(test::FileExists(dir_.File("missing.mp3")));
  EXPECT_FALSE(test::FileExists(dir_.File("missing.mp3~")));
  EXPECT_FALSE(WithTitle("AB").Save(dir_.Path()));
}

// A read-only file is saved; a rebuilt file keeps the permission bits, owner write
// added.
TEST_F(ID3v2SaveTest, PermissionsAfterSave) {
  const struct {
    unsigned mode;
    std::string old;
  } cases[] = {
      {0444, Tag(3, "", 1000) + AudioBytes(100)},  // in place
      {0444, AudioBytes(100)},                     // rebuilt
      {0640, AudioBytes(100)},
      {0604, Tag(3, "", 5000)},
  };
  for (const auto& c : cases) {
    WriteFileBytes(path_, c.old);
    ASSERT_EQ(chmod(path_.c_str(), c.mode), 0);
    ASSERT_TRUE(WithTitle("AB").Save(path_));
    EXPECT_EQ(platform::FileMode(path_), c.mode | 0200) << std::oct << c.mode;
    TID3v2 loaded;
    ASSERT_TRUE(loaded.Load(path_));
    EXPECT_EQ(loaded.Title(), "AB");
  }
}

TEST_F(ID3v2SaveTest, StaleTemporaryFileIsReplaced) {
  WriteFileBytes(path_, AudioBytes(100));
  WriteFileBytes(path_ + "~", "stale");
  ASSERT_TRUE(WithTitle("AB").Save(path_));
  EXPECT_FALSE(test::FileExists(path_ + "~"));
  EXPECT_EQ(ReadFileBytes(path_).size(), 4196u);
}

TEST_F(ID3v2SaveTest, SaveChangesNoField) {
  WriteFileBytes(path_, Tag(4, Frame24("TIT2", Latin1("Old")), 100) + AudioBytes(100));
  TID3v2 tag;
  ASSERT_TRUE(tag.Load(path_));
  tag.SetTitle("New");
  ASSERT_TRUE(tag.Save(path_));
  EXPECT_EQ(tag.VersionID(), 4);
  EXPECT_EQ(tag.Size(), 124);
  EXPECT_EQ(tag.Title(), "New");
}

// Frames of the old tag that the fields do not cover are kept after the fields'
// frames, in their old order, before "TEDT".
TEST_F(ID3v2SaveTest, UnmanagedFramesAreKept) {
  const std::string picture = Frame23("APIC", Bytes({0}) + "image/png" + Bytes({0, 3, 0}) + AudioBytes(288));
  const std::string lyrics =
      Frame23("USLT", Bytes({1}) + "eng" + Bytes({0xFF, 0xFE, 0, 0, 0xFF, 0xFE, 'l', 0}));
  const std::string privateFrame = Frame23("PRIV", "owner" + Bytes({0, 1, 2}), 0x80, 0x00);
  const std::string compressed = Frame23("GEOB", "zzzz", 0, 0x80);
  const std::string oldFrames = Frame23("TIT2", Latin1("Old")) + picture + Frame23("TDRC", Latin1("2000")) +
                                lyrics + Frame23("TEDT", Latin1("Other editor")) + privateFrame + compressed +
                                Frame23("TXXX", Bytes({3}) + "k" + Bytes({0}) + "v");
  const std::string kept =
      picture + lyrics + privateFrame + compressed + Frame23("TXXX", Bytes({3}) + "k" + Bytes({0}) + "v");
  WriteFileBytes(path_, Tag(3, oldFrames, 500) + AudioBytes(300));
  ASSERT_TRUE(WithTitle("AB").Save(path_));
  const std::string frames = Frame23("TIT2", Latin1("AB")) + kept + kEditorFrame;
  EXPECT_EQ(ReadFileBytes(path_), Written(frames, 10 + oldFrames.size() + 500) + AudioBytes(300));
}

TEST_F(ID3v2SaveTest, Version24FramesAreConverted) {
  const std::string data(150, 'd');  // a size of 128 or more shows plain against syncsafe
  const std::string oldFrames = Frame24("PRIV", data, 0x40, 0) + Frame24("PRIV", data, 0x20, 0) +
                                Frame24("PRIV", data, 0x10, 0) + Frame24("PRIV", data, 0x70, 0) +
                                Frame24("GRP1", "g", 0x0F, 0) + Frame24("APIC", data, 0, 0x01) +
                                Frame24("TXXX", data, 0, 0x02) + Frame24("TIT2", Latin1("Old"));
  WriteFileBytes(path_, Tag(4, oldFrames, 10) + AudioBytes(50));
  ASSERT_TRUE(WithTitle("AB").Save(path_));
  const std::string kept = Frame23("PRIV", data, 0x80, 0) + Frame23("PRIV", data, 0x40, 0) +
                           Frame23("PRIV", data, 0x20, 0) + Frame23("PRIV", data, 0xE0, 0) +
                           Frame23("GRP1", "g", 0x00, 0);
  const std::string frames = Frame23("TIT2", Latin1("AB")) + kept + kEditorFrame;
  EXPECT_EQ(ReadFileBytes(path_), Written(frames, 10 + oldFrames.size() + 10) + AudioBytes(50));
}

TEST_F(ID3v2SaveTest, FramesThatAreNotKept) {
  const std::string audio = AudioBytes(100);
  const std::string expected = Written(Frame23("TIT2", Latin1("AB")) + kEditorFrame, 4096) + audio;
  const struct {
    const char* what;
    std::string old;
  } cases[] = {
      {"version 2.2", Tag(2, Frame22("PIC", "picture") + Frame22("ULT", "lyrics"), 4200)},
      {"unsynchronised 2.3 tag", Tag(3, Frame23("PRIV", "p"), 4200, 0x80)},
      {"unsynchronised 2.4 tag", Tag(4, Frame24("PRIV", "p"), 4200, 0x80)},
      {"frame past the tag's end", Tag(3, "PRIV" + BigEndian32(5000) + Bytes({0, 0}) + "p", 4200)},
      {"2.4 size that is not syncsafe",
       Tag(4, "PRIV" + Bytes({0, 0, 0, 0x85, 0, 0}) + std::string(133, 'p'), 4200)},
      {"tag larger than the file", Tag(3, Frame23("PRIV", "p"), 9000).substr(0, 4200)},
  };
  for (const auto& c : cases) {
    WriteFileBytes(path_, c.old + audio);
    ASSERT_TRUE(WithTitle("AB").Save(path_)) << c.what;
    const std::string file = ReadFileBytes(path_);
    EXPECT_EQ(file.substr(0, 4096), expected.substr(0, 4096)) << c.what;
  }
}

// Save reads the frames to keep from the file it saves, never from the file loaded.
TEST_F(ID3v2SaveTest, KeptFramesComeFromTheSavedFile) {
  const std::string other = dir_.File("other.mp3");
  WriteFileBytes(other, Tag(3, Frame23("TIT2", Latin1("Other")) + Frame23("APIC", "other picture"), 100));
  WriteFileBytes(path_, Tag(3, Frame23("PRIV", "mine"), 100) + AudioBytes(10));
  TID3v2 tag;
  ASSERT_TRUE(tag.Load(other));
  ASSERT_TRUE(tag.Save(path_));
  const std::string frames = Frame23("TIT2", Latin1("Other")) + Frame23("PRIV", "mine") + kEditorFrame;
  EXPECT_EQ(ReadFileBytes(path_), Written(frames, 124) + AudioBytes(10));
}

}  // namespace
}  // namespace sonivert
