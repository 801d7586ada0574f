// The ID3 readers and the writer on sample files of independent projects
// (tests/data/realworld, see MANIFEST.md there).

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "tags/id3_fidelity_files.h"
#include "tags/id3v1.h"
#include "tags/id3v2.h"

namespace sonivert {
namespace {

using test::CopyRealWorldFile;
using test::ReadFileBytes;
using test::RealWorldFile;
using test::TempDir;

// Rows fill these members by position and may stop early: {4, 28, "Hi"} sets the version, size and
// title, and the defaults make the test expect empty text and track 0 for the rest. A member added
// in the middle would shift the values of every longer row, so a new one belongs at the end.
struct V2Fields {
  uint8_t version = 0;
  // Counted from the start of the file with the tag header included, since
  // SaveKeepsWhatFollowsTheTag cuts the file at this offset. It is 0 for a tag that declares more
  // bytes than the file holds.
  int32_t size = 0;
  // Text as the getters return it, one byte per character here: the UTF-8 sample's comment is
  // expected as "h\xE4st", with the single byte E4 for its third-last letter.
  std::string title{}, artist{}, album{}, year{}, genre{}, comment{}, encoder{}, composer{}, link{};
  uint16_t track = 0;
};

// The oddity says what makes the sample worth having. It is printed with a failed title check; the
// other checks name the file alone.
struct V2Case {
  const char* file;
  const char* oddity;
  V2Fields fields;
};

TEST(RealWorldTest, ID3v2Fields) {
  // Values stand in the order of V2Fields: version, size, title, artist, album, year, genre,
  // comment, encoder, composer, link, track. An empty string is an expectation too: the field has
  // to read as empty, even where the file holds a frame that the reader passes over, such as a
  // comment with a description.
  const V2Case cases[] = {
      {"mutagen/id3v22-test.mp3",
       "version 2.2, four COM frames: the one without a description is the comment",
       {2, 2225, "cosmic american", "Anais Mitchell", "Hymns for the Exiled", "2004", "",
        "Waterbug Records, www.anaismitchell.com", "iTunes v4.6", "", "", 3}},
      {"mutagen/too-short.mp3",
       "version 2.2, only comments with descriptions",
       {2, 2147, "Track 10", "Hieroglyph", "Hieroglyph", "", "", "", "iTunes v4.9.0.17", "", "", 10}},
      {"taglib/itunes10.mp3",
       "version 2.2 with a picture",
       {2, 10433, "iTunes10MP3", "Artist", "Album", "2011", "Heavy Metal", "Comments", "", "Composer", "", 1}},
      {"taglib/id3v22-tda.mp3", "version 2.2 with TDA", {2, 512, "", "", "", "2010", "", "", "", "", "", 1}},
      {"mutagen/id3v23_unsynch.id3",
       "unsynchronised tag, undone before its frames are read",
       {3, 186, "My babe just cares for me", "Nina Simone", "100% Jazz", "", "", "", "", "", "", 3}},
      {"mutagen/id3v24_extended_header.id3",
       "extended header; the genre ends in \")\", which leaves nothing",
       {4, 194, "One Second of Silence", "Snild Dolkow", "Mutagen Bug Reports", "2023", "",
        "This is a comment!", "", "", "", 1}},
      {"taglib/extended-header.mp3",
       "extended header, year from TDRC",
       {4, 159, "Druids", "Excelsis", "Vo Chrieger U Drache", "2013", "Folk/Power Metal", "", "", "", "", 3}},
      {"mutagen/issue_21.id3",
       "extended-header flag without an extended header: the frames follow the tag header",
       {4, 256, "Punk To Funk", "FatBoy Slim", "Better Living Through Chemistr", "1996", "Bigbeat", "", "", "", "", 9}},
      {"taglib/compressed_id3_frame.mp3", "tag declares more than the file", {4, 0}},
      {"taglib/compressed_id3_frame_invalid.mp3", "tag declares more than the file", {3, 0}},
      {"taglib/w000.mp3", "tag declares more than the file", {3, 0}},
      {"taglib/excessive_alloc.mp3", "tag declares more than the file", {4, 0}},
      {"taglib/duplicate_id3v2.mp3",
       "two tags: the first is read",
       {3, 3943, "TitleXXXX", "ArtistXXXX", "AlbumXXXX"}},
      {"mutagen/vbri.mp3",
       "UTF-16 frames with a broken language code and empty frames without a mark",
       {3, 1007, "I Can Walk On Water I Can Fly", "Basshunter", "I Can Walk On Water I Can Fly", "2007",
        "Dance", "Ripped by THSLIVE", "", "", "", 1}},
      {"mutagen/bad-xing.mp3",
       "UTF-16 comment with zero bytes for its language",
       {3, 1582, "09-28-2001", "Ito Kazunori", "Patlabor CD Box Deluxe Disc 3", "1992", "Anime",
        "Furukawa Toshio, Tominaga Miina, Ikemizu Michihiro, Gouri Daisuke", "", "", "", 12}},
      {"mutagen/bad-POPM-frame.mp3",
       "version 2.4 in UTF-8",
       {4, 1562, "Emit and exude", "she", "emit and exude", "2004", "12", "h\xE4st", "", "pjat lain", "", 4}},
      {"mutagen/apev2-lyricsv2.mp3", "UTF-8 with trailing blanks", {4, 1280, "A song", "Auth", "", "", "35"}},
      {"mutagen/id3v1v2-combined.mp3",
       "version 2.4 carrying TYER in UTF-8, comments with descriptions around the comment",
       {4, 2225, "cosmic american", "Anais Mitchell", "", "2004", "", "Waterbug Records, www.anaismitchell.com",
        "iTunes v4.6", "", "", 3}},
      {"taglib/unsynch24.id3", "frame unsynchronisation", {4, 28, "Hi"}},
      {"taglib/broken-tenc.id3",
       "data length indicators, a TENC shorter than its indicator, only a described comment",
       {4, 280, "Take On Me", "A Ha", "1985", "1985", "80s", "", "", "", "", 1}},
      {"taglib/rare_frames.mp3",
       "two WXXX frames: the last one counts",
       {4, 1007, "", "", "", "", "13", "A COMMENT", "", "", "http://a.user.url/with/empty/description"}},
      {"taglib/005411.id3",
       "version 2.4 with plain frame sizes and a picture; the genre (80)",
       {4, 38402, "Sunshine Superman", "Donovan", "Sunshine Superman", "1966", "Folk", "", "", "", "", 1}},
      {"mutagen/silence-44-s.mp3",
       "two TPE1 frames",
       {3, 1314, "Silence", "jzig", "Quod Libet Test Data", "2004", "Silence", "", "", "", "", 2}},
      {"mutagen/bad-TYER-frame.mp3",
       "TYER holding FE FF",
       {3, 1167, "This track has an invalid TYER frame, that used to be able to break Mutagen", "", "",
        "\xFE\xFF"}},
  };
  for (const auto& c : cases) {
    TID3v2 tag;
    // A failed load ends the whole test, so the rows after it go unchecked, while a failed EXPECT
    // below lets the loop go on. Samples whose tag declares more than the file must load as well.
    ASSERT_TRUE(tag.Load(RealWorldFile(c.file))) << c.file;
    const V2Fields& f = c.fields;
    // Existence does not depend on a usable size: the rows with size 0 still expect a tag that
    // exists and has its version, but no fields.
    EXPECT_TRUE(tag.Exists()) << c.file;
    EXPECT_EQ(tag.VersionID(), f.version) << c.file;
    EXPECT_EQ(tag.Size(), f.size) << c.file;
    EXPECT_EQ(tag.Title(), f.title) << c.file << ": " << c.oddity;
    EXPECT_EQ(tag.Artist(), f.artist) << c.file;
    EXPECT_EQ(tag.Album(), f.album) << c.file;
    EXPECT_EQ(tag.Year(), f.year) << c.file;
    EXPECT_EQ(tag.Genre(), f.genre) << c.file;
    EXPECT_EQ(tag.Comment(), f.comment) << c.file;
    EXPECT_EQ(tag.Encoder(), f.encoder) << c.file;
    EXPECT_EQ(tag.Composer(), f.composer) << c.file;
    EXPECT_EQ(tag.Link(), f.link) << c.file;
    EXPECT_EQ(tag.Track(), f.track) << c.file;
    // These three have no column in the table because they are empty in each sample. A new sample
    // that carries one of them needs a member in V2Fields instead of the constant.
    EXPECT_EQ(tag.OrigArtist(), "") << c.file;
    EXPECT_EQ(tag.Copyright(), "") << c.file;
    EXPECT_EQ(tag.Language(), "") << c.file;
  }
}

// Version 2 stands for the layout with a track number, and the rows that expect it are the ones
// with a track other than 0. A file without a tag expects version 1, empty text, track 0 and genre
// 255, the same values that a tag with only a title gives for its other fields.
TEST(RealWorldTest, ID3v1Fields) {
  const struct {
    const char* file;
    // Separate from the result of Load, which is true for every row: a readable file without a tag
    // is loaded successfully and merely reports that no tag exists.
    bool exists;
    uint8_t version;
    std::string title, artist, album, year, comment;
    uint8_t track, genre;
  } cases[] = {
      {"mutagen/silence-44-s-v1.mp3", true, 2, "Silence", "piman", "Quod Libet Test Data", "2004", "", 2, 50},
      {"mutagen/id3v1v2-combined.mp3", true, 2, "cosmic american", "Anais Mitchell", "Hymns for the Exiled",
       "1337", "v1 comment", 3, 255},
      {"mutagen/bad-TYER-frame.mp3", true, 1, "bad-TYER-frame.mp3", "From 1.01 To 1.02",
       "Splitted by Mp3Splt v. 2.1", "", "http://mp3splt.sf.net", 0, 255},
      {"taglib/rare_frames.mp3", true, 1, "", "", "", "", " 00000000 00000000 00000000", 0, 13},
      {"taglib/ape-id3v1.mp3", true, 1, "Title", "", "", "", "", 0, 255},
      {"taglib/ape.mp3", false, 1, "", "", "", "", "", 0, 255},
      {"mutagen/audacious-trailing-id32-id31.mp3", false, 1, "", "", "", "", "", 0, 255},
  };
  for (const auto& c : cases) {
    TID3v1 tag;
    ASSERT_TRUE(tag.Load(RealWorldFile(c.file))) << c.file;
    EXPECT_EQ(tag.Exists(), c.exists) << c.file;
    EXPECT_EQ(tag.VersionID(), c.version) << c.file;
    EXPECT_EQ(tag.Title(), c.title) << c.file;
    EXPECT_EQ(tag.Artist(), c.artist) << c.file;
    EXPECT_EQ(tag.Album(), c.album) << c.file;
    EXPECT_EQ(tag.Year(), c.year) << c.file;
    EXPECT_EQ(tag.Comment(), c.comment) << c.file;
    EXPECT_EQ(tag.Track(), c.track) << c.file;
    EXPECT_EQ(tag.GenreID(), c.genre) << c.file;
  }
  // An ID3v1 tag takes the last 128 bytes of a file, so neither an empty file nor one of 28 bytes
  // can hold it. Here Load itself returns false, unlike the rows above where a longer file has no
  // tag.
  TID3v1 tag;
  EXPECT_FALSE(tag.Load(RealWorldFile("mutagen/emptyfile.mp3")));
  EXPECT_FALSE(tag.Load(RealWorldFile("taglib/unsynch24.id3")));  // 28 bytes
}

// Saving into each sample: our reader reads the fields back, the bytes after the old
// tag (the whole file when it had none) follow the new tag unchanged, and a second
// save gives the same file.
TEST(RealWorldTest, SaveKeepsWhatFollowsTheTag) {
  // Both ends of the range are here: an empty file, tags with nothing after them, and tags whose
  // declared size runs past the file.
  const char* files[] = {
      "mutagen/id3v22-test.mp3",
      "mutagen/id3v23_unsynch.id3",
      "mutagen/id3v24_extended_header.id3",
      "mutagen/issue_21.id3",
      "mutagen/vbri.mp3",
      "mutagen/bad-POPM-frame.mp3",
      "mutagen/apev2-lyricsv2.mp3",
      "mutagen/silence-44-s.mp3",
      "mutagen/emptyfile.mp3",
      "taglib/itunes10.mp3",
      "taglib/compressed_id3_frame.mp3",
      "taglib/duplicate_id3v2.mp3",
      "taglib/excessive_alloc.mp3",
      "taglib/toc_many_children.mp3",
      "taglib/005411.id3",
      "taglib/unsynch24.id3",
      "taglib/rare_frames.mp3",
      "taglib/garbage.mp3",
  };
  // Save rewrites the file it is given, so each sample is copied first and the shared test data
  // stays as it is.
  TempDir dir;
  for (const char* file : files) {
    const std::string path = CopyRealWorldFile(dir, file);
    const std::string old = ReadFileBytes(path);
    TID3v2 tag;
    // Not asserted, because a sample may fail to load. The save is then expected to fail too.
    const bool loaded = tag.Load(path);
    // Must be taken before the setters and Save, while the object still describes the old tag.
    // With a size of 28 in a file of 28 bytes the rest is empty. With a size of 0, as for
    // taglib/excessive_alloc.mp3, the rest is the whole file, so its unusable tag header is
    // expected to stay behind the new tag.
    const std::string rest = old.substr(tag.Exists() ? tag.Size() : 0);
    tag.SetTitle("New title");
    tag.SetTrack(9);
    const bool saved = tag.Save(path);
    EXPECT_EQ(saved, loaded) << file;
    // A refused save must not have touched the file, not even in part. The checks below need a
    // written tag, so the loop moves on to the next sample.
    if (!saved) {
      EXPECT_EQ(ReadFileBytes(path), old) << file;
      continue;
    }
    // A fresh object, so that the values come from the file and not from what the setters left in
    // memory.
    TID3v2 reread;
    ASSERT_TRUE(reread.Load(path)) << file;
    // Version 2.4 is kept; version 2.2, version 2.3 and a file without a tag give 2.3. So
    // mutagen/id3v22-test.mp3, read as version 2, is expected back as 3, and taglib/005411.id3
    // stays 4.
    EXPECT_EQ(reread.VersionID(), tag.Exists() && tag.VersionID() == 4 ? 4 : 3) << file;
    EXPECT_EQ(reread.Title(), "New title") << file;
    EXPECT_EQ(reread.Track(), 9) << file;
    const std::string once = ReadFileBytes(path);
    // The cut uses the size that the new tag reports, which need not equal the old one. A wrong
    // size, a leftover of the old tag or a lost byte of audio would all make the two strings
    // differ.
    EXPECT_EQ(once.substr(reread.Size()), rest) << file;
    // The same object saves again, now over its own tag. Equal bytes show that the second save
    // replaced the first tag instead of putting another before it, and that the tag does not grow
    // from save to save.
    ASSERT_TRUE(tag.Save(path)) << file;
    EXPECT_EQ(ReadFileBytes(path), once) << file;
  }
}

// A changed year leaves every other frame of the samples as mutagen reads it, those of
// an unsynchronised tag, of a version 2.4 tag with plain frame sizes and a picture, and
// of version 2.2 tags included.
TEST(RealWorldTest, SaveKeepsTheOtherFrames) {
  const char* files[] = {
      "mutagen/id3v23_unsynch.id3",   "taglib/005411.id3",         "mutagen/id3v22-test.mp3",
      "taglib/itunes10.mp3",          "mutagen/silence-44-s.mp3",  "mutagen/id3v1v2-combined.mp3",
      "taglib/rare_frames.mp3",       "mutagen/vbri.mp3",          "mutagen/bad-xing.mp3",
      "mutagen/apev2-lyricsv2.mp3",   "taglib/toc_many_children.mp3", "taglib/id3v22-tda.mp3",
      "taglib/broken-tenc.id3",       "taglib/unsynch24.id3",
      "taglib/lame_cbr.mp3",          "mutagen/bad-POPM-frame.mp3",
  };
  TempDir dir;
  for (const char* file : files) {
    const std::string path = CopyRealWorldFile(dir, file);
    // Read before the save, from the untouched copy, by a reader independent of TID3v2. A frame
    // that our own reader ignores therefore still counts.
    std::map<std::string, std::string> expected = test::MutagenFrames(path);
    TID3v2 tag;
    // Unlike in the test above, a sample that fails to load or save is an error here: each one in
    // this list has frames to compare.
    ASSERT_TRUE(tag.Load(path)) << file;
    tag.SetYear("1999");
    ASSERT_TRUE(tag.Save(path)) << file;
    // Assignment replaces the sample's year or adds one where it had none. The key is the same for
    // every tag version.
    expected["date"] = "1999";
    // The save adds the editor's own frame. Unlike the assignment above, insert leaves an existing
    // entry alone, so a sample that already had this key would be expected to keep its value.
    expected.insert(test::EditorFrameEntry());
    // Comparing whole maps catches a frame that was added or doubled under a new key as well as
    // one that was lost or changed.
    EXPECT_EQ(test::MutagenFrames(path), expected) << file;
  }
}

}  // namespace
}  // namespace sonivert
