/*
 * Builds ID3v2 tags byte by byte, writes them to a temporary file and compares what TID3v2 reads
 * back with values worked out by hand. Most tests pass through the fixture's Load, which writes
 * the bytes, loads them into a fresh TID3v2 and hands that back; ReadHeaderOf and the frame header
 * tests call the id3v2 functions underneath directly. The cases cover the tag header, the walk
 * over the frames, the choice between frames that give the same field, and the decoding of text.
 * Expected code-page strings depend on the ANSI code page in force, so a test that changes it has
 * to set it back.
 */
#include <gtest/gtest.h>

#include "id3_fixtures.h"
#include "support/test_support.h"
#include "tags/id3v2.h"
#include "tags/id3v2_frames.h"
#include "tags/id3v2_header.h"
#include "platform/buffered_reader.h"
#include "platform/codepage.h"
#include "platform/file.h"

namespace sonivert {
namespace {

using test::AudioBytes;
using test::BigEndian32;
using test::Bytes;
using test::Frame22;
using test::Frame23;
using test::Utf16;
using test::Frame24;
using test::Latin1;
using test::Syncsafe;
using test::Tag;
using test::TempDir;
using test::Unsynchronised;
using test::WriteFileBytes;

// A test may call Load many times: each call writes the same path again and reads into a new
// TID3v2, so nothing carries over from one case to the next. A test of reuse has to keep one
// object and call its own Load.
class ID3v2LoadTest : public ::testing::Test {
 protected:
  // Loads `bytes` as a file; the load must succeed.
  TID3v2 Load(const std::string& bytes) {
    WriteFileBytes(path_, bytes);
    TID3v2 tag;
    // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and this function
    // returns a tag. After a failed load the test goes on and checks the tag as it is.
    EXPECT_TRUE(tag.Load(path_));
    return tag;
  }
  // Loads a version 2.3 tag of these frames, with padding, before some audio.
  TID3v2 Load23(const std::string& frames) { return Load(Tag(3, frames, 100) + AudioBytes(200)); }

  // Has to stay declared before path_, whose initialiser calls it: members are initialised in the
  // order of their declaration.
  TempDir dir_;
  std::string path_ = dir_.File("song.mp3");
};

TEST_F(ID3v2LoadTest, HeaderAndTotalSize) {
  // The last four bytes are the size, 7 bits to a byte: 2 * 128 + 1 = 257. The total adds the 10
  // bytes of the header, so 267, and a footer flag adds 10 more, 277.
  const std::string header = "ID3" + Bytes({3, 0, 0, 0, 0, 2, 1});
  // A tag that claims more than the file holds still exists and keeps its version, but its size is
  // 0: 267 fits a file of 267 bytes and not one of 266. Size bytes above 0x7F are not masked: 0x80
  // counts as 128, so 128 + 10 = 138, and 01 80 gives 128 + 128 + 10 = 266.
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
    // Fills the file with zeros up to the wanted length. Each head is 10 bytes long, a whole
    // header, and no fileSize is below that, so the head is never cut.
    file.resize(c.fileSize, '\0');
    const TID3v2 tag = Load(file);
    EXPECT_EQ(tag.Exists(), c.exists) << c.what;
    EXPECT_EQ(tag.Size(), c.size) << c.what;
    EXPECT_EQ(tag.VersionID(), c.exists ? 3 : 0) << c.what;
  }
}

// id3v2::ReadHeader of the file; false when it throws.
bool ReadHeaderOf(const std::string& fileName, TagInfo& info) {
  // Only a FileError becomes false; any other exception leaves the function and fails the test.
  // The file is declared before the reader that uses it, so it is destroyed after it.
  try {
    platform::File file = platform::File::Open(fileName, platform::Access::ReadOnly);
    platform::BufferedReader reader(file);
    id3v2::ReadHeader(reader, info);
    return true;
  } catch (const platform::FileError&) {
    return false;
  }
}

TEST_F(ID3v2LoadTest, ReadHeaderFillsTheRecord) {
  // The file has 10 header bytes and 300 zeros, hence FileSize 310. The tag takes 257 from the
  // size bytes, 10 for the header and 10 for the footer that flag 0x10 announces, 277 in all.
  WriteFileBytes(path_, "ID3" + Bytes({4, 1, 0x10, 0, 0, 2, 1}) + std::string(300, '\0'));
  TagInfo info;
  ASSERT_TRUE(ReadHeaderOf(path_, info));
  EXPECT_EQ(std::string(info.ID, 3), "ID3");
  EXPECT_EQ(info.MajorVersion, 4);
  EXPECT_EQ(info.Revision, 1);
  EXPECT_EQ(info.Flags, 0x10);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.SizeBytes), 4), Bytes({0, 0, 2, 1}));
  EXPECT_EQ(info.FileSize, 310);
  EXPECT_EQ(TotalTagSize(info), 277);

  // Eight bytes, two short of a header: the read has to fail instead of giving a record that is
  // filled in part.
  WriteFileBytes(path_, "ID3" + Bytes({3, 0, 0, 0, 0}));
  EXPECT_FALSE(ReadHeaderOf(path_, info));
  EXPECT_FALSE(ReadHeaderOf(dir_.File("missing.mp3"), info));
}

TEST_F(ID3v2LoadTest, ShortMissingOrOddFilesFail) {
  TID3v2 tag;
  // Nine bytes, one short of a header. This differs from a file that is long enough but has no
  // tag, for which Load succeeds and Exists is false.
  WriteFileBytes(path_, "ID3" + Bytes({3, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(tag.Load(path_));
  EXPECT_FALSE(tag.Exists());
  EXPECT_FALSE(tag.Load(dir_.File("missing.mp3")));
  // The path of the directory itself, which cannot be read as a file.
  EXPECT_FALSE(tag.Load(dir_.Path()));
}

TEST_F(ID3v2LoadTest, UnknownVersionsGiveNoFields) {
  // The versions on both sides of the known 2, 3 and 4, and the largest byte. The header is still
  // believed, so the tag exists and has a size, but its frames are not read even though a
  // well-formed title stands there.
  for (int version : {0, 1, 5, 0xFF}) {
    const TID3v2 tag =
        Load(Tag(static_cast<uint8_t>(version), Frame23("TIT2", Latin1("Title")), 50) + AudioBytes(10));
    EXPECT_TRUE(tag.Exists());
    EXPECT_EQ(tag.VersionID(), version);
    // The header, one frame and the padding. The frame has 16 bytes: a header of 10, the encoding
    // byte and the five letters of the title.
    EXPECT_EQ(tag.Size(), 10 + 16 + 50);
    EXPECT_EQ(tag.Title(), "") << version;
  }
}

TEST_F(ID3v2LoadTest, LoadResetsEveryField) {
  // The same object loads twice here. A field that Load did not clear would show the old title or
  // track number for a file that has no tag.
  TID3v2 tag = Load23(Frame23("TIT2", Latin1("Title")) + Frame23("TRCK", Latin1("4")));
  EXPECT_EQ(tag.Title(), "Title");
  WriteFileBytes(path_, AudioBytes(300));
  // A file without a tag is a successful load; only Exists tells the difference.
  ASSERT_TRUE(tag.Load(path_));
  EXPECT_FALSE(tag.Exists());
  EXPECT_EQ(tag.Title(), "");
  EXPECT_EQ(tag.Track(), 0);
  EXPECT_EQ(tag.Size(), 0);
}

TEST_F(ID3v2LoadTest, FieldsFromTheirFrames) {
  // One frame for each field, so no fallback takes part. The track number is the part of "3/12"
  // before the slash, and the genre is the text after the bracket of "(17)Rock". The comment's
  // data is the encoding byte, three letters of language, an empty description with its zero byte,
  // then the text.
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
  // The single "TOPE" serves both fields: it is the original artist, and it stands in for the
  // artist because there is no "TPE1". In the same way the title comes from "TIT1", the album from
  // "TOAL" and the year from the first four characters of "TDRC".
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

// The fields as Unicode text: the whole value of the frame, the first of its values, in
// every script, malformed text as U+FFFD; the code-page views keep what the frame's
// first 500 bytes give.
TEST_F(ID3v2LoadTest, FieldsAreTheWholeTextOfTheirFrames) {
  // Under code page 1251 a text of encoding 0 reads as Cyrillic, and the views can show Cyrillic
  // letters while other scripts become question marks.
  platform::SetAnsiCodePage(1251);
  std::u16string longTitle;
  // 2000 UTF-16 units, 4000 bytes: far past the 500 bytes that the view is made from, so that the
  // full text and the view must differ.
  for (int i = 0; i < 1000; ++i) longTitle += u"Жу";
  // Text and view part ways on odd input. Several values separated by a zero byte give the text
  // only the first, while the view keeps all 7 bytes of "One", zero, "Two". An odd last byte is
  // U+FFFD in the text, but the view shows the letter as if its missing high byte were zero. A
  // UTF-8 sequence cut short counts once for each of its bytes, so E2 82 gives two U+FFFD. Strings
  // that hold zero bytes are built with an explicit length, or they would end at the first zero.
  const struct {
    const char* what;
    std::string data;
    std::string text;  // UTF-8
    std::string view;  // code page 1251
  } cases[] = {
      {"encoding 0 through the code page", Latin1("\xC7\xE2\xE5\xE7\xE4\xE0"), "Звезда", "\xC7\xE2\xE5\xE7\xE4\xE0"},
      {"UTF-16 of any script", Utf16(u"夜に駆ける Жу"), "夜に駆ける Жу", "????? \xC6\xF3"},
      {"UTF-16 big-endian by its mark", Bytes({1, 0xFE, 0xFF, 0x6D, 0x77, 0, 'x'}), "海x", "?x"},
      {"UTF-16 without a mark", Bytes({1, 0x16, 0x04, 0x43, 0x04}), "Жу", "\xC6\xF3"},
      {"UTF-16BE", Bytes({2, 0x03, 0x9A, 0x03, 0xB1}), "Κα", "??"},
      {"UTF-8", Bytes({3}) + "月亮 Ωmega", "月亮 Ωmega", "?? ?mega"},
      {"beyond 16 bits", Utf16(u"a\U0001F600b"), "a\U0001F600b", "a?b"},
      {"malformed UTF-8", Bytes({3, 'a', 0xFF, 'b', 0xE2, 0x82}), "a\uFFFDb\uFFFD\uFFFD", "a?b??"},
      {"a lone surrogate", Bytes({1, 0xFF, 0xFE, 'a', 0, 0x00, 0xD8, 'b', 0}), "a\uFFFDb", "a?b"},
      {"an odd last byte", Bytes({1, 0xFF, 0xFE, 'a', 0, 'b'}), "a\uFFFD", "ab"},
      {"the first of several values", Bytes({3}) + std::string("One\0Two", 7), "One", std::string("One\0Two", 7)},
      // As the view passes over zero bytes and blanks before a text, so does the text.
      {"a one-byte text after zero bytes", Latin1(std::string("\0\0\rTitle\0x", 10)), "Title", std::string("Title\0x", 7)},
      {"UTF-8 after zero bytes", Bytes({3}) + std::string("\0 Ωmega", 8), "Ωmega", "?mega"},
      {"longer than the 500 bytes of the view", Utf16(longTitle), platform::UnicodeText::FromUtf16(longTitle).Utf8(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TID3v2 tag = Load23(Frame23("TIT2", c.data));
    EXPECT_EQ(tag.Text(Field::Title), platform::UnicodeText::FromUtf8(c.text));
    // Compared through string_view, since == on two char pointers would compare addresses. The
    // view of this case is checked on its own after the loop.
    if (std::string_view(c.what) != "longer than the 500 bytes of the view") {
      EXPECT_EQ(tag.Title(), c.view);
    }
  }
  // The view of the long title: the 248 whole units after the mark among the 500 bytes.
  std::string view;
  // Of the 500 bytes the encoding takes 1 and the mark 2, which leaves 497: 248 units of two bytes
  // and one byte over, which is dropped. Even positions are the first letter of the pair (C6 in
  // code page 1251), odd ones the second (F3).
  for (int i = 0; i < 248; ++i) view += i % 2 ? '\xF3' : '\xC6';
  EXPECT_EQ(Load23(Frame23("TIT2", Utf16(longTitle))).Title(), view);

  // A year that a date gives: its first four characters, stripped; the view as it stands.
  const TID3v2 tag = Load23(Frame23("TDRC", Latin1("200 5-01")));
  EXPECT_EQ(tag.Text(Field::Year), platform::UnicodeText::FromUtf8("200"));
  EXPECT_EQ(tag.Year(), "200 ");
  // The setting outlives this test. Later cases expect code page 1252, such as the E9 that
  // FrameEncodings wants for an accented letter, which 1251 cannot give.
  platform::SetAnsiCodePage(1252);
}

TEST_F(ID3v2LoadTest, FrameEncodings) {
  // "Group" is the text of the "TIT1" frame that stands before each title. Seeing it shows that
  // the title frame was passed over, not read as empty or garbled text.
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
  // The genre is what follows the last closing bracket, its leading blank included: "(1)(2) Pop"
  // gives " Pop", and "Rock (live)" gives nothing. Where only numbers in brackets stand, the last
  // one is looked up, so "(1)(17)" is "Rock". Numbers past the last name, 147, or too long for an
  // integer give an empty genre, as do brackets without a plain number; text without brackets
  // stays as it is, "17" included.
  const struct {
    std::string text;
    std::string genre;
  } cases[] = {
      {"(17)Rock", "Rock"}, {"Rock (live)", ""}, {"Rock", "Rock"}, {"(1)(2) Pop", " Pop"},
      // A genre that is only a number in brackets is named by GenreNames.
      {"(17)", "Rock"}, {"(0)", "Blues"}, {"(147)", "Synthpop"}, {"(017)", "Rock"}, {"(1)(17)", "Rock"},
      {" (17) ", "Rock"}, {"(148)", ""}, {"(200)", ""}, {"(99999999999999999999)", ""}, {"()", ""},
      {"(1x)", ""}, {"(-1)", ""}, {"17", "17"}, {"(RX)", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Load23(Frame23("TCON", Latin1(c.text))).Genre(), c.genre) << c.text;
  EXPECT_EQ(Load(Tag(2, Frame22("TCO", Latin1("(8)")), 10)).Genre(), "Jazz");
}

TEST_F(ID3v2LoadTest, TrackText) {
  // The number stands before the slash. Blanks before it are passed over, but one after it spoils
  // it, so "3 /12" is 0. "$" and "0x" introduce hexadecimal digits. The result keeps the low 16
  // bits: -1 becomes 65535 and 65537 becomes 1.
  const struct {
    std::string text;
    uint16_t track;
  } cases[] = {
      {"3/12", 3},   {"03", 3}, {"$10", 16}, {"0x10", 16}, {"A1", 0},         {"3 /12", 0},
      {"-1", 65535}, {"", 0},   {"/5", 0},   {"65537", 1}, {"4294967296", 0}, {"  7", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(Load23(Frame23("TRCK", Latin1(c.text))).Track(), c.track) << c.text;
}

// Only a comment or link with an empty description is the comment or the link; one
// with a description is technical data that players keep there.
TEST_F(ID3v2LoadTest, DescribedFrames) {
  // Builds a comment frame: encoding 0, the language, the description with its zero byte, then the
  // text. An empty description leaves the zero byte right after the language.
  const auto comm = [](std::string_view description, std::string_view text) {
    return Frame23("COMM", Latin1("eng") + std::string(description) + Bytes({0}) + std::string(text));
  };
  const std::string normalisation = comm("iTunNORM", " 0000044E 00000061");
  const std::string gapless = comm("iTunSMPB", " 00000000 00000210");
  const std::string comment = comm("", "Nice");
  // Described comments may stand before, between or after the one that counts without hiding or
  // clearing it; among several with an empty description the last wins. In UTF-16 a description
  // that holds only its byte order mark is still empty, and its terminator is two zero bytes.
  const struct {
    const char* what;
    std::string frames;
    std::string comment;
  } cases[] = {
      {"empty description", comment, "Nice"},
      {"described, empty, described", normalisation + comment + gapless, "Nice"},
      {"empty first", comment + normalisation + gapless, "Nice"},
      {"empty last", gapless + normalisation + comment, "Nice"},
      {"only described comments", normalisation + gapless, ""},
      {"a description", comm("desc", "Nice"), ""},
      {"the last empty one", comm("", "First") + normalisation + comm("", "Second") + gapless, "Second"},
      {"one space is a description", comm(" ", "Nice"), ""},
      {"UTF-16, a mark only",
       Frame23("COMM", Bytes({1}) + "eng" + Bytes({0xFF, 0xFE, 0, 0, 0xFF, 0xFE, 'N', 0})), "N"},
      {"UTF-16, a description",
       Frame23("COMM", Bytes({1}) + "eng" + Bytes({0xFF, 0xFE, 'd', 0, 0, 0, 'N', 0})), ""},
      {"UTF-8, empty", Frame23("COMM", Bytes({3}) + "eng" + Bytes({0}) + "N"), "N"},
      // The value's zero fill ends the text, which is then the description.
      {"no terminator", Frame23("COMM", Bytes({0}) + "engNice"), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Load23(c.frames).Comment(), c.comment) << c.what;

  EXPECT_EQ(Load23(Frame23("WXXX", Bytes({0, 0}) + "http://a.b/")).Link(), "http://a.b/");
  // The encoding byte governs only the description: here that is UTF-16, a mark and two zero
  // bytes, while the address after it stays one byte to a character.
  EXPECT_EQ(Load23(Frame23("WXXX", Bytes({1, 0xFF, 0xFE, 0, 0}) + "http://a.b/")).Link(), "http://a.b/");
  EXPECT_EQ(Load23(Frame23("WXXX", Bytes({0}) + "Shop" + Bytes({0}) + "http://shop/")).Link(), "");
  // A described link on each side of the plain one: neither the earlier nor the later may take its
  // place.
  EXPECT_EQ(Load23(Frame23("WXXX", Bytes({0}) + "Shop" + Bytes({0}) + "http://shop/") +
                   Frame23("WXXX", Bytes({0, 0}) + "http://a.b/") +
                   Frame23("WXXX", Bytes({1, 0xFF, 0xFE, 'x', 0, 0, 0}) + "http://x/"))
                .Link(),
            "http://a.b/");
  // Version 2.2 follows the same rule.
  const TID3v2 tag = Load(Tag(2,
                              Frame22("COM", Latin1("eng") + "iTunNORM" + Bytes({0}) + "data") +
                                  Frame22("COM", Latin1("eng") + Bytes({0}) + "Comment") +
                                  Frame22("COM", Latin1("eng") + "iTunes_CDDB_1" + Bytes({0}) + "more") +
                                  Frame22("WXX", Bytes({0}) + "d" + Bytes({0}) + "http://d/"),
                              10));
  EXPECT_EQ(tag.Comment(), "Comment");
  // The only link of this tag has the description "d", so there is no link to show.
  EXPECT_EQ(tag.Link(), "");
}

TEST_F(ID3v2LoadTest, LaterFrameReplacesEarlier) {
  // With the same frame twice, the last one wins. The next check goes further: an empty last
  // "TALB" wipes out "One", and since the album is then blank it falls back to "TOAL".
  EXPECT_EQ(Load23(Frame23("TALB", Latin1("One")) + Frame23("TALB", Latin1("Two"))).Album(), "Two");
  // A frame of size 0 replaces the earlier one with empty text.
  EXPECT_EQ(
      Load23(Frame23("TALB", Latin1("One")) + Frame23("TALB", "") + Frame23("TOAL", Latin1("Old"))).Album(),
      "Old");
}

TEST_F(ID3v2LoadTest, Version23FlagsSkipOnlyCompressedFrames) {
  // Only the bit 0x80 makes a frame be skipped, alone or with others, as in 0xC0; the title then
  // falls back to "TIT1", which reads "Next". With the other bits the data is read as text from
  // its first byte.
  const struct {
    uint8_t format;
    std::string title;
  } cases[] = {{0x80, "Next"}, {0xC0, "Next"}, {0x40, "Hi"}, {0x20, "Hi"}, {0x01, "Hi"}};
  for (const auto& c : cases) {
    const TID3v2 tag = Load23(Frame23("TIT2", Latin1("Hi"), 0, c.format) + Frame23("TPE1", Latin1("Next")) +
                              Frame23("TIT1", Latin1("Next")));
    EXPECT_EQ(tag.Title(), c.title) << int{c.format};
    // The frame after the flagged one is read either way: skipping a frame still moves on by its
    // declared size.
    EXPECT_EQ(tag.Artist(), "Next") << int{c.format};
  }
}

TEST_F(ID3v2LoadTest, LargeFrameGivesItsFirst500Bytes) {
  // 2000 bytes of data, the encoding byte and 1999 letters. The first 500 hold the encoding and
  // 499 letters. The artist behind it shows that the walk moves on by the declared size and not by
  // the bytes it kept.
  const std::string data = Latin1(std::string(1999, 'a'));
  const TID3v2 tag = Load23(Frame23("TIT2", data) + Frame23("TPE1", Latin1("Artist")));
  EXPECT_EQ(tag.Title(), std::string(499, 'a'));
  EXPECT_EQ(tag.Artist(), "Artist");
}

// Version 2.4 frame sizes are syncsafe: a frame of 200 bytes stands as 00 00 01 48.
TEST_F(ID3v2LoadTest, Version24SyncsafeFrameSizes) {
  const std::string frame = Frame24("TIT2", Latin1(std::string(199, 't')));
  // Checks the helper before the reader is tested with it. Read as a plain number these bytes
  // would mean 328, which runs past the end of this tag, so the plain walk would find fewer
  // frames.
  ASSERT_EQ(frame.substr(4, 4), Bytes({0, 0, 1, 0x48}));
  const TID3v2 tag =
      Load(Tag(4, Frame24("TALB", Latin1("Album")) + frame + Frame24("TPE1", Latin1("Artist")), 64) +
           AudioBytes(300));
  EXPECT_EQ(tag.Album(), "Album");
  EXPECT_EQ(tag.Title(), std::string(199, 't'));
  EXPECT_EQ(tag.Artist(), "Artist");
}

// Some players wrote version 2.4 tags with plain frame sizes: the tag is read with plain
// sizes when a walk with them finds more frames than one with syncsafe sizes, unless
// the syncsafe walk ends in the padding.
TEST_F(ID3v2LoadTest, Version24FrameSizesPlainOrSyncsafe) {
  // 312 bytes of data. The plain size 00 00 01 38 read as syncsafe is 128 + 56 = 184, which lands
  // among the lower-case letters, where no frame can start. That is why a tag with a picture tells
  // the two size rules apart.
  const std::string picture = Latin1("image/png") + Bytes({3, 0}) + std::string(300, 'p');
  const std::string title = Latin1("Title");
  const std::string artist = Latin1("Artist");
  // 6 + 122 = 128 bytes, then a whole frame of 16, then 112 more: 256 in all. The size bytes 00 00
  // 01 00 mean 128 as syncsafe and 256 as plain, so both readings end at a sensible place, one
  // before the inner frame and one after the outer.
  const std::string twoWaysData =
      Latin1("First") + std::string(122, ' ') + Frame24("TIT2", Latin1("Inner")) + std::string(112, 'x');
  const std::string twoWays = "TIT2" + Bytes({0, 0, 1, 0, 0, 0}) + twoWaysData;
  const std::string firstOf128 = "TIT2" + Bytes({0, 0, 1, 0, 0, 0}) + Latin1("First") + std::string(122, ' ');
  const std::string inner = Frame24("TPE1", Latin1("Inner"));
  // The 118 letters put the inner frames where a plain reading of the first frame ends: 10 + 256 =
  // 266, which is also 138 bytes of first frame, 10 of "PRIV" header and 118. A change to any of
  // these lengths breaks the alignment and with it the two last cases.
  const std::string framesInside = std::string(118, 'o') + inner + inner + inner + std::string(50, 'o');
  // Counted out, "equal counts" is 2 to 2 and stays syncsafe; one more frame at the end makes it 3
  // to 2 for plain. In the two last cases the plain walk finds 4 frames and the syncsafe one 2.
  // Padding after the second keeps syncsafe, but with "junk" there the plain reading wins, and the
  // title becomes the 255 characters after the encoding byte.
  const struct {
    const char* what;
    std::string body;
    size_t padding;
    std::string title, artist;
  } cases[] = {
      {"plain sizes, a picture before the text", Frame23("APIC", picture) + Frame23("TIT2", title) +
                                                     Frame23("TPE1", artist), 40, "Title", "Artist"},
      {"plain sizes, text before and after the picture",
       Frame23("TIT2", title) + Frame23("APIC", picture) + Frame23("TPE1", artist), 40, "Title", "Artist"},
      {"syncsafe sizes, a picture before the text", Frame24("APIC", picture) + Frame24("TIT2", title) +
                                                        Frame24("TPE1", artist), 40, "Title", "Artist"},
      // Frames under 128 bytes have the same size both ways.
      {"small frames", Frame23("TIT2", title) + Frame23("TPE1", artist), 40, "Title", "Artist"},
      {"small frames, no padding", Frame23("TIT2", title) + Frame23("TPE1", artist), 0, "Title", "Artist"},
      // The plain walk counts one frame less: the last frame would end past the tag.
      {"syncsafe sizes, the last frame large", Frame24("TIT2", title) + Frame24("APIC", picture), 0, "Title", ""},
      // Equal counts keep syncsafe sizes. The first frame has 128 bytes syncsafe, 256
      // plain: the syncsafe walk finds a title inside it and stops at its lower-case
      // bytes, the plain walk finds the frames after it.
      {"equal counts", twoWays + Frame24("TPE1", artist), 0, "Inner", ""},
      {"one more frame plain", twoWays + Frame24("TPE1", artist) + Frame24("TALB", Latin1("Album")), 0,
       twoWaysData.substr(1), "Artist"},
      // Read plain, the first frame ends inside the second one's data, where frames
      // stand: the plain walk counts more frames, the syncsafe one reaches the padding.
      {"syncsafe to the padding", firstOf128 + Frame24("PRIV", framesInside), 40, "First", ""},
      {"syncsafe to other bytes", firstOf128 + Frame24("PRIV", framesInside) + "junk", 0,
       (firstOf128 + Frame24("PRIV", framesInside)).substr(11, 255), "Inner"},
  };
  for (const auto& c : cases) {
    const TID3v2 tag = Load(Tag(4, c.body, c.padding) + AudioBytes(100));
    EXPECT_EQ(tag.Title(), c.title) << c.what;
    EXPECT_EQ(tag.Artist(), c.artist) << c.what;
  }
}

// A version 2.2 or 2.3 tag whose header says it is unsynchronised is undone before its
// frames are walked: sizes and positions count the undone bytes. Version 2.4 undoes the
// data of each frame, after its header.
TEST_F(ID3v2LoadTest, UnsynchronisedTags) {
  // Holds the byte pairs that unsynchronising changes, FF before E0 and FF before 00, and ends in
  // FF.
  const std::string picture = Latin1("image/jpeg") + Bytes({3, 0, 0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0x00, 0xFF, 0xFF});
  // The title's 7 bytes grow to 9 when unsynchronised, because FF FE and FF 00 each gain a zero,
  // but its size field still says 7. A walk over the stored bytes would therefore miss the frames
  // behind it.
  const std::string frames23 = Frame23("TIT2", Bytes({1, 0xFF, 0xFE, 0xFF, 0x00, 'y', 0})) +
                               Frame23("APIC", picture) + Frame23("TPE1", Latin1("Artist"));
  const std::string plain23 = Frame23("TIT2", Latin1("Title")) + Frame23("TPE1", Latin1("Artist"));
  const std::string frames22 = Frame22("TT2", Bytes({1, 0xFF, 0xFE, 0xFF, 0x00, 'y', 0})) +
                               Frame22("PIC", Latin1("JPG") + Bytes({3, 0, 0xFF, 0xE0, 0xFF})) +
                               Frame22("TP1", Latin1("Artist"));
  // An extended header whose flag bytes need unsynchronising: FF 00 stands as FF 00 00.
  const std::string extended = BigEndian32(6) + Bytes({0xFF, 0, 0, 0, 0, 0});
  // In version 2.4 either flag is enough, the tag's or the frame's; with neither, the zero after
  // FF belongs to the text and stays.
  const struct {
    const char* what;
    std::string tag;
    std::string title, artist;
  } cases[] = {
      {"2.3", Tag(3, Unsynchronised(frames23), 20, 0x80), Bytes({0xFF}) + "y", "Artist"},
      {"2.3, text unaffected", Tag(3, Unsynchronised(plain23), 20, 0x80), "Title", "Artist"},
      {"2.3, extended header", Tag(3, Unsynchronised(extended + frames23), 20, 0xC0), Bytes({0xFF}) + "y",
       "Artist"},
      {"2.3, no padding, FF at the end", Tag(3, Unsynchronised(plain23 + Frame23("TXXX", Bytes({0xFF}))), 0, 0x80),
       "Title", "Artist"},
      {"2.2", Tag(2, Unsynchronised(frames22), 20, 0x80), Bytes({0xFF}) + "y", "Artist"},
      {"2.4, the header flag alone", Tag(4, Frame24("TIT2", Bytes({0, 'a', 0xFF, 0x00, 'b'})), 20, 0x80),
       Bytes({'a', 0xFF, 'b'}), ""},
      {"2.4, the frame flag alone", Tag(4, Frame24("TIT2", Bytes({0, 'a', 0xFF, 0x00, 'b'}), 0, 0x02), 20),
       Bytes({'a', 0xFF, 'b'}), ""},
      {"2.4, neither", Tag(4, Frame24("TIT2", Bytes({0, 'a', 0xFF, 0x00, 'b'})), 20), Bytes({'a', 0xFF, 0, 'b'}),
       ""},
  };
  for (const auto& c : cases) {
    const TID3v2 tag = Load(c.tag + AudioBytes(100));
    EXPECT_EQ(tag.Title(), c.title) << c.what;
    EXPECT_EQ(tag.Artist(), c.artist) << c.what;
    // The size counts the bytes as they stand in the file, the inserted zeros included, since it
    // tells where the audio starts.
    EXPECT_EQ(tag.Size(), static_cast<int32_t>(c.tag.size())) << c.what;
  }
}

TEST_F(ID3v2LoadTest, ExtendedHeaderIsSkipped) {
  const std::string frames = Frame24("TIT2", Latin1("Title")) + Frame24("TPE1", Latin1("Artist"));
  const std::string frames23 = Frame23("TIT2", Latin1("Title")) + Frame23("TPE1", Latin1("Artist"));
  // For version 2.3 a size of 6 means 10 bytes to skip, and 10 means 14 with the checksum; for 2.4
  // a size of 6 or 12 is the whole length. A 2.4 size of 0, or one that runs past the tag, gives
  // no place where frames could start, so no title is read.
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
    // Flag 0x40 in the tag's header announces the extended header.
    const TID3v2 tag = Load(Tag(c.version, c.body, 30, 0x40) + AudioBytes(100));
    EXPECT_EQ(tag.Title(), c.title) << c.what;
  }
  // Version 2.2 knows no extended header: the frames start right after the header.
  EXPECT_EQ(Load(Tag(2, Frame22("TT2", Latin1("Title")), 20, 0x40)).Title(), "Title");
}

TEST_F(ID3v2LoadTest, Version24FormatFlags) {
  const std::string hi = Latin1("Hi");
  // The extra bytes stand before the text in a fixed order, the group byte and then the four bytes
  // of the length, and have to be taken off before the encoding byte is read. The length counts
  // the data after unsynchronisation is undone: 8 stored bytes, 7 as undone. Data of 3 bytes
  // cannot hold the length at all, so that frame is not captured.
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
    // The flagged frame stands between two plain ones: the first supplies the fallback title, the
    // second shows that the walk went on.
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
  // 1201 bytes as stored, 601 once undone. Taking 500 bytes first would leave only 250 of the FF
  // characters; the right order gives 499.
  std::string data = Bytes({0});
  for (int i = 0; i < 600; ++i) data += Bytes({0xFF, 0x00});
  const TID3v2 tag = Load(Tag(4, Frame24("TIT2", data, 0, 0x02), 10) + AudioBytes(10));
  EXPECT_EQ(tag.Title(), std::string(499, '\xFF'));
}

TEST_F(ID3v2LoadTest, WalkEnds) {
  // The frames that follow have correct sizes, so only the first character of the ID, a lower-case
  // letter or a digit, can be what stops the walk.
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
  // The artist's frame is well formed and follows the title directly, without padding, so only the
  // tag's declared size keeps the walk from reading it.
  EXPECT_EQ(tag.Title(), "Title");
  EXPECT_EQ(tag.Artist(), "");
  // A footer ends the walk like padding.
  tag = Load(Tag(4, Frame24("TIT2", Latin1("Title")), 0, 0x10) + "3DI" + Bytes({4, 0, 0x10}) + Syncsafe(16) +
             AudioBytes(50));
  // The size bytes count only the 16 bytes of the frame; the header and the footer add 10 each.
  EXPECT_EQ(tag.Size(), 10 + 16 + 10);
  EXPECT_EQ(tag.Title(), "Title");
}

TEST_F(ID3v2LoadTest, FrameRunningPastTheFileEnd) {
  // The tag claims the whole file; the last frame declares more data than is left.
  const std::string head = Frame23("TIT2", Latin1("Title"));
  // Builds a file whose last frame declares `declared` bytes but has `present`, the encoding byte
  // among them. No audio follows, so the tag and the file end together.
  const auto load = [&](uint32_t declared, size_t present) {
    std::string body =
        head + "TPE1" + BigEndian32(declared) + Bytes({0, 0}) + Latin1(std::string(present - 1, 'a'));
    return Load(Tag(3, body));
  };
  // Fewer bytes than the value needs: not captured.
  EXPECT_EQ(load(300, 200).Artist(), "");
  // The value needs the smaller of the declared size and 500 bytes. With 300 declared and 200
  // there it is dropped, yet the title read before it stays; with 5000 declared, 600 are enough.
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
  // Version 2.2 has no year frame in this tag: the year is the first four characters of the date
  // in "TOR".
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
  // The bytes 00 00 01 80 are 256 + 128 = 384 as a plain size and 128 + 128 = 256 as a syncsafe
  // one. The latter is still decoded but marked by syncsafeSize false; under the plain rule the
  // mark stays true. Version 2.2 has three plain size bytes whatever the rule, 00 01 00 = 256, and
  // the FF bytes after them are data that must not turn up as flags.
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
    // Version 2.2 has a three-letter ID, three size bytes and no flags, 6 in all; the later
    // versions have 4 + 4 + 2 = 10.
    EXPECT_EQ(id3v2::FrameHeaderSize(c.version), c.version == 2 ? 6 : 10) << c.what;
  }
}

// A written header reads back: version 2.3 with a plain size, 2.4 with a syncsafe one.
TEST(FrameHeaderTest, WritesTheLayoutOfItsVersion) {
  // 0x0FFFFFFF is the largest size that four syncsafe bytes hold, 28 bits. 0x81 is 129 = 1 * 128 +
  // 1, so it is written 00 00 01 01.
  const struct {
    uint8_t version;
    uint32_t size;
    std::string sizeBytes;
    id3v2::FrameSizeRule rule;
  } cases[] = {
      {3, 0x01020304, Bytes({1, 2, 3, 4}), id3v2::FrameSizeRule::Plain},
      {4, 0x0FFFFFFF, Bytes({0x7F, 0x7F, 0x7F, 0x7F}), id3v2::FrameSizeRule::Syncsafe},
      {4, 0x81, Bytes({0, 0, 1, 1}), id3v2::FrameSizeRule::Syncsafe},
  };
  for (const auto& c : cases) {
    // Empty for each case, because AppendFrameHeader adds to what the string already holds.
    std::string bytes;
    id3v2::AppendFrameHeader(bytes, {"APIC", c.size, 0x80, 0x40}, c.version);
    EXPECT_EQ(bytes, "APIC" + c.sizeBytes + Bytes({0x80, 0x40}));
    const auto encoded = reinterpret_cast<const unsigned char*>(bytes.data());
    // Read back with the rule that fits the version: the reader takes the rule from its caller,
    // while the writer chooses the size form by the version alone.
    const id3v2::FrameHeader read = id3v2::ParseFrameHeader({encoded, bytes.size()}, c.version, c.rule);
    EXPECT_EQ(read.dataSize, c.size);
    EXPECT_EQ(read.statusFlags, 0x80);
    EXPECT_EQ(read.formatFlags, 0x40);
  }
}

}  // namespace
}  // namespace sonivert
