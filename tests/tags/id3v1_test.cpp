/*
 * Reads, writes and cuts the 128-byte tag block at the end of a file through TID3v1, and compares
 * the results field by field or byte by byte. Block lays the block out by hand, both as input for
 * Load and as what Save must leave, so the layout is checked without asking the class itself. The
 * tests on files put one into a fresh TempDir, run Load, Save or Remove, and read the bytes back
 * where these could have changed. The genre and setter tests work on a tag in memory.
 */
#include "tags/id3v1.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "id3_fixtures.h"
#include "platform/file.h"
#include "support/test_support.h"
#include "tags/genres.h"

namespace sonivert {
namespace {

using test::AudioBytes;
using test::Bytes;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// The tests name a few fields by designated initialisers, which must follow the order declared
// here; a text not named stays empty, and the genre stays 255, the number a reset tag holds.
struct BlockFields {
  std::string title{}, artist{}, album{}, year{};
  std::string comment{};  // offsets 97 to 126: 30 bytes, or 28 and the track bytes
  int genre = 255;
};

// A tag block as the file holds it; each field is filled up with zero bytes.
std::string Block(const BlockFields& f) {
  std::string block = "TAG";
  // Cutting before filling up gives a field its exact width, so the block comes to 3 + 30 + 30 +
  // 30 + 4 + 30 + 1 = 128 bytes whatever the lengths of the texts.
  const auto field = [&](std::string_view text, size_t width) {
    std::string bytes(text.substr(0, width));
    bytes.resize(width, '\0');
    block += bytes;
  };
  field(f.title, 30);
  field(f.artist, 30);
  field(f.album, 30);
  field(f.year, 4);
  field(f.comment, 30);
  block.push_back(static_cast<char>(f.genre));
  return block;
}

TEST(GenreNamesTest, TableAndGenreProperty) {
  EXPECT_EQ(GenreNames.size(), 148u);
  // The numbers on both sides of the table's end: 147 is the last of 148 names, while 148 and 255
  // have none and give an empty string.
  const struct {
    int id;
    const char* name;
  } cases[] = {{0, "Blues"}, {79, "Hard Rock"}, {80, "Folk"}, {147, "Synthpop"}, {148, ""}, {255, ""}};
  for (const auto& c : cases) {
    TID3v1 tag;
    tag.SetGenreID(static_cast<uint8_t>(c.id));
    EXPECT_EQ(tag.Genre(), c.name) << c.id;
  }
}

TEST(ID3v1LoadTest, FileShorterThanABlockFails) {
  TempDir dir;
  const std::string path = dir.File("short.mp3");
  // One byte fewer than a block, so there is no place where a tag could begin.
  WriteFileBytes(path, std::string(127, 'x'));
  TID3v1 tag;
  EXPECT_FALSE(tag.Load(path));
  EXPECT_FALSE(tag.Exists());
  EXPECT_FALSE(tag.Load(dir.File("missing.mp3")));
  EXPECT_FALSE(tag.Load(dir.Path()));  // a folder
}

TEST(ID3v1LoadTest, NoTagLeavesTheResetState) {
  TempDir dir;
  // As a view of a C string the last start has length 0, but its data still points at three zero
  // bytes, which is why replace is given the count 3.
  for (std::string_view start : {"tag", "TAx", "\0\0\0"}) {
    const std::string path = dir.File("plain.mp3");
    std::string block = Block({.title = "Title", .comment = "Comment", .genre = 3});
    block.replace(0, 3, start.data(), 3);
    WriteFileBytes(path, AudioBytes(1000) + block);
    TID3v1 tag;
    // Load has to clear what the tag held before: a file without a tag gives true, yet the old
    // title must be gone.
    tag.SetTitle("stale");
    ASSERT_TRUE(tag.Load(path));
    EXPECT_FALSE(tag.Exists());
    EXPECT_EQ(tag.VersionID(), TID3v1::kVersion10);
    EXPECT_EQ(tag.Title(), "");
    EXPECT_EQ(tag.Comment(), "");
    EXPECT_EQ(tag.Track(), 0);
    EXPECT_EQ(tag.GenreID(), 255);
    EXPECT_EQ(tag.Genre(), "");
  }
}

TEST(ID3v1LoadTest, LayoutFromBytes125And126) {
  const std::string comment28 = "A comment of twenty-eight b.";
  ASSERT_EQ(comment28.size(), 28u);
  // The comment field starts at offset 97, so after 28 characters the next two bytes stand at 125
  // and 126. A zero or a blank at 125 makes 126 the track, unless that is itself zero or blank:
  // 0x20 0x41 gives track 65, 0x20 0x20 gives none. The letter at 125 in the last two cases leaves
  // both bytes to the comment.
  const struct {
    int byte125, byte126;
    uint8_t version;
    uint8_t track;
    std::string comment;
  } cases[] = {
      {0x00, 0x00, TID3v1::kVersion10, 0, comment28},
      {0x00, 0x0C, TID3v1::kVersion11, 12, comment28},
      {0x20, 0x41, TID3v1::kVersion11, 65, comment28},
      {0x20, 0x20, TID3v1::kVersion10, 0, comment28},
      {0x41, 0x00, TID3v1::kVersion10, 0, comment28 + "A"},
      {0x41, 0x42, TID3v1::kVersion10, 0, comment28 + "AB"},
  };
  TempDir dir;
  const std::string path = dir.File("layout.mp3");
  for (const auto& c : cases) {
    WriteFileBytes(path,
                   Block({.title = "T", .comment = comment28 + Bytes({c.byte125, c.byte126}), .genre = 17}));
    TID3v1 tag;
    ASSERT_TRUE(tag.Load(path));
    EXPECT_TRUE(tag.Exists());
    EXPECT_EQ(tag.VersionID(), c.version) << c.byte125 << " " << c.byte126;
    EXPECT_EQ(tag.Track(), c.track) << c.byte125 << " " << c.byte126;
    EXPECT_EQ(tag.Comment(), c.comment) << c.byte125 << " " << c.byte126;
    EXPECT_EQ(tag.GenreID(), 17);
    EXPECT_EQ(tag.Genre(), "Rock");
  }
}

TEST(ID3v1LoadTest, FieldsKeepInnerZerosAndLeadingBlanks) {
  const struct {
    std::string field;
    std::string title;
  } cases[] = {
      {Bytes({'A', 'B', 0, 'C', 'D'}) + std::string(25, '\0'), Bytes({'A', 'B', 0, 'C', 'D'})},
      {"  X" + std::string(27, ' '), "  X"},
      {"X\t\r\n" + std::string(26, '\x01'), "X"},
  };
  TempDir dir;
  const std::string path = dir.File("fields.mp3");
  for (const auto& c : cases) {
    WriteFileBytes(path, Block({.title = c.field, .artist = "Artist", .year = "1999"}));
    TID3v1 tag;
    ASSERT_TRUE(tag.Load(path));
    EXPECT_EQ(tag.Title(), c.title);
    EXPECT_EQ(tag.Artist(), "Artist");
    EXPECT_EQ(tag.Year(), "1999");
  }
}

TEST(ID3v1SetterTest, StripTrailingBytesThenCut) {
  TID3v1 tag;
  // 31 characters ending in b: there is nothing to strip, and the cut to 30 then leaves two blanks
  // at the end. Cutting first and stripping after would give the 28 letters alone.
  const std::string title31 = std::string(28, 'a') + "  b";
  tag.SetTitle(title31);
  EXPECT_EQ(tag.Title(), std::string(28, 'a') + "  ");
  tag.SetArtist("  Artist \t\n");
  EXPECT_EQ(tag.Artist(), "  Artist");
  tag.SetYear("1999  ");
  EXPECT_EQ(tag.Year(), "1999");
  tag.SetYear("12345");
  EXPECT_EQ(tag.Year(), "1234");
  tag.SetComment(std::string(40, 'c'));
  EXPECT_EQ(tag.Comment(), std::string(30, 'c'));
  tag.SetAlbum(Bytes({'A', 0, 'B', 0, 0}));
  EXPECT_EQ(tag.Album(), Bytes({'A', 0, 'B'}));
}

TEST(ID3v1SaveTest, BlockLayout) {
  TempDir dir;
  const std::string path = dir.File("song.mp3");
  const std::string audio = AudioBytes(500);
  WriteFileBytes(path, audio);
  const std::string comment30 = "abcdefghijklmnopqrstuvwxyz0123";
  TID3v1 tag;
  tag.SetTitle("Title");
  tag.SetArtist("Artist");
  tag.SetAlbum("Album");
  tag.SetYear("1999");
  tag.SetComment(comment30);
  tag.SetTrack(3);
  tag.SetGenreID(17);
  ASSERT_TRUE(tag.Save(path));
  // The track takes the last two of the comment's 30 bytes: the text stops after "01", and a zero
  // and the number 3 follow.
  const std::string expected =
      Block({"Title", "Artist", "Album", "1999", comment30.substr(0, 28) + Bytes({0, 3}), 17});
  EXPECT_EQ(ReadFileBytes(path), audio + expected);
}

TEST(ID3v1SaveTest, CommentWithoutTrackMayReadBackAsLayout11) {
  TempDir dir;
  const std::string path = dir.File("song.mp3");
  WriteFileBytes(path, AudioBytes(300));
  // With no track set, the blank lands at offset 125 and the digit at 126, just what Load takes
  // for a track; the character 7 comes back as track 55.
  const std::string comment = std::string(28, 'c') + " 7";
  TID3v1 tag;
  tag.SetComment(comment);
  ASSERT_TRUE(tag.Save(path));
  TID3v1 loaded;
  ASSERT_TRUE(loaded.Load(path));
  EXPECT_EQ(loaded.VersionID(), TID3v1::kVersion11);
  EXPECT_EQ(loaded.Comment(), std::string(28, 'c'));
  EXPECT_EQ(loaded.Track(), '7');
}

TEST(ID3v1SaveTest, ReplacesInPlaceOrAppends) {
  TempDir dir;
  const std::string path = dir.File("song.mp3");
  const std::string audio = AudioBytes(1000);
  WriteFileBytes(path, audio);
  TID3v1 tag;
  tag.SetTitle("First");
  ASSERT_TRUE(tag.Save(path));
  const std::string once = ReadFileBytes(path);
  EXPECT_EQ(once.size(), audio.size() + 128);
  ASSERT_TRUE(tag.Save(path));
  EXPECT_EQ(ReadFileBytes(path), once);

  tag.SetTitle("Second");
  ASSERT_TRUE(tag.Save(path));
  EXPECT_EQ(ReadFileBytes(path), audio + Block({.title = "Second"}));
  EXPECT_FALSE(tag.Exists());  // Save changes no field
}

TEST(ID3v1SaveTest, ShortOrMissingFileIsLeftAlone) {
  TempDir dir;
  const std::string path = dir.File("short.mp3");
  WriteFileBytes(path, std::string(127, 'x'));
  TID3v1 tag;
  tag.SetTitle("T");
  EXPECT_FALSE(tag.Save(path));
  EXPECT_EQ(ReadFileBytes(path), std::string(127, 'x'));
  EXPECT_FALSE(tag.Save(dir.File("missing.mp3")));
  // Save must not create a file that was not there.
  EXPECT_FALSE(test::FileExists(dir.File("missing.mp3")));
}

// A read-only file is neither saved into nor cut, whoever runs the editor; a file the
// user may write keeps its permission bits.
TEST(ID3v1SaveTest, AReadOnlyFileIsLeftAloneAndTheModeOfOthersKept) {
  TempDir dir;
  const std::string path = dir.File("song.mp3");
  const std::string tagged = AudioBytes(200) + Block({.title = "Old"});
  WriteFileBytes(path, tagged);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  TID3v1 tag;
  tag.SetTitle("T");
  EXPECT_FALSE(tag.Save(path));
  EXPECT_EQ(tag.LastFailure().reason, platform::FailureReason::ReadOnly);
  EXPECT_FALSE(tag.Remove(path));
  EXPECT_EQ(tag.LastFailure().reason, platform::FailureReason::ReadOnly);
  EXPECT_EQ(platform::FileMode(path), 0444u);
  EXPECT_EQ(ReadFileBytes(path), tagged);

  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(tag.Save(path));
  EXPECT_EQ(platform::FileMode(path), 0640u);
  EXPECT_EQ(ReadFileBytes(path), AudioBytes(200) + Block({.title = "T"}));
}

TEST(ID3v1RemoveTest, CutsTheTagOnly) {
  TempDir dir;
  const std::string path = dir.File("song.mp3");
  const std::string audio = AudioBytes(400);
  TID3v1 tag;
  WriteFileBytes(path, audio + Block({.title = "T"}));
  EXPECT_TRUE(tag.Remove(path));
  EXPECT_EQ(ReadFileBytes(path), audio);
  EXPECT_TRUE(tag.Remove(path));  // no tag: true, untouched
  EXPECT_EQ(ReadFileBytes(path), audio);
  // Five bytes cannot hold a block, and that counts as failure, unlike a long enough file without
  // a tag.
  WriteFileBytes(path, "short");
  EXPECT_FALSE(tag.Remove(path));
}

}  // namespace
}  // namespace sonivert
