// Text that TID3v2 writes anew, under each code page: ISO-8859-1 (encoding 0) when
// every character fits it, UTF-16 with a byte-order mark (encoding 1) otherwise, so
// that readers which follow the ID3v2 standard read what the user typed. Our own Load
// reads every field back as it was set.

#include <gtest/gtest.h>

#include <functional>

#include "id3_fixtures.h"
#include "platform/codepage.h"
#include "support/test_support.h"
#include "tags/id3v2.h"

namespace sonivert {
namespace {

using test::Frame23;
using test::Latin1;
using test::ReadFileBytes;
using test::TempDir;
using test::Utf16;
using test::WriteFileBytes;

using Setter = void (TID3v2::*)(std::string_view);
using Getter = const std::string& (TID3v2::*)() const;

struct Case {
  int codePage;
  Setter set;
  Getter get;
  std::string tagText;   // in the code page
  std::string frame;     // the whole frame expected in the written tag
  std::string readBack = tagText;  // what the field reads afterwards
};

// A "COMM" frame's data: encoding 0 with "eng" and an empty description, or encoding 1
// with "eng", the empty description as its byte-order mark and terminator, then the text.
std::string Latin1Comment(std::string_view text) { return std::string("\0eng\0", 5) + std::string(text); }
std::string Utf16Comment(std::u16string_view text) {
  return std::string("\x01" "eng" "\xFF\xFE\0\0", 8) + Utf16(text).substr(1);
}

class WrittenTextTest : public ::testing::Test {
 protected:
  ~WrittenTextTest() override { platform::SetAnsiCodePage(1252); }
  TempDir dir_;
};

TEST_F(WrittenTextTest, EachFieldIsLatin1WhenItFitsAndUtf16Otherwise) {
  const Case cases[] = {
      {1252, &TID3v2::SetTitle, &TID3v2::Title, "Plain ASCII", Frame23("TIT2", Latin1("Plain ASCII"))},
      {1252, &TID3v2::SetAlbum, &TID3v2::Album, "Caf\xE9", Frame23("TALB", Latin1("Caf\xE9"))},
      // 0x80 and 0x93/0x94 are the euro sign and typographic quotes in code page 1252.
      {1252, &TID3v2::SetArtist, &TID3v2::Artist, "5 \x80 \x93quoted\x94",
       Frame23("TPE1", Utf16(u"5 € “quoted”"))},
      // A byte that code page 1252 leaves undefined stands for the character of its value.
      {1252, &TID3v2::SetComposer, &TID3v2::Composer, "\x81", Frame23("TCOM", Latin1("\x81"))},
      {1251, &TID3v2::SetTitle, &TID3v2::Title, "\xCF\xF0\xEE\xF9\xE0\xED\xE8\xE5",
       Frame23("TIT2", Utf16(u"Прощание"))},
      // Guillemets have the same byte in code page 1251 as in ISO-8859-1.
      {1251, &TID3v2::SetAlbum, &TID3v2::Album, "\xAB" "Best" "\xBB", Frame23("TALB", Latin1("\xAB" "Best" "\xBB"))},
      {1250, &TID3v2::SetArtist, &TID3v2::Artist, "\xA3\xF3" "d" "\x9F", Frame23("TPE1", Utf16(u"Łódź"))},
      // "ó" is ISO-8859-1's byte F3 in code page 1250 too.
      {1250, &TID3v2::SetGenre, &TID3v2::Genre, "\xF3", Frame23("TCON", Latin1("\xF3"))},
      {1252, &TID3v2::SetComment, &TID3v2::Comment, "Caf\xE9", Frame23("COMM", Latin1Comment("Caf\xE9"))},
      {1252, &TID3v2::SetComment, &TID3v2::Comment, "\x80" "5", Frame23("COMM", Utf16Comment(u"€5"))},
      {1251, &TID3v2::SetComment, &TID3v2::Comment, "\xC4\xE0", Frame23("COMM", Utf16Comment(u"Да"))},
      {1250, &TID3v2::SetComment, &TID3v2::Comment, "\xB9", Frame23("COMM", Utf16Comment(u"ą"))},
      // A link is written in ASCII, a character beyond it as the "%" form of its UTF-8
      // bytes, which the field then shows.
      {1251, &TID3v2::SetLink, &TID3v2::Link, "http://\xEF\xF0\xE8\xEC\xE5\xF0.\xF0\xF4/",
       Frame23("WXXX", std::string(2, '\0') + "http://%D0%BF%D1%80%D0%B8%D0%BC%D0%B5%D1%80.%D1%80%D1%84/"),
       "http://%D0%BF%D1%80%D0%B8%D0%BC%D0%B5%D1%80.%D1%80%D1%84/"},
      {1252, &TID3v2::SetLink, &TID3v2::Link, "http://a.b/?q=x y", Frame23("WXXX", std::string(2, '\0') + "http://a.b/?q=x y")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    platform::SetAnsiCodePage(c.codePage);
    const std::string path = dir_.File("song.mp3");
    WriteFileBytes(path, test::CbrFrames(10));
    TID3v2 tag;
    (tag.*c.set)(c.tagText);
    ASSERT_TRUE(tag.Save(path));
    EXPECT_NE(ReadFileBytes(path).find(c.frame), std::string::npos);

    TID3v2 read;
    ASSERT_TRUE(read.Load(path));
    EXPECT_EQ((read.*c.get)(), c.readBack);
  }
}

TEST_F(WrittenTextTest, TheTagIsPlannedWithTheFramesAsWritten) {
  // A title of 2,000 Cyrillic letters takes 4,003 bytes in UTF-16 (2,001 in the code
  // page): with the editor's frame it no longer fits a tag of 4096 bytes.
  platform::SetAnsiCodePage(1251);
  const std::string path = dir_.File("song.mp3");
  WriteFileBytes(path, test::CbrFrames(10));
  TID3v2 tag;
  tag.SetTitle(std::string(2000, '\xC6'));
  ASSERT_TRUE(tag.Save(path));
  TID3v2 read;
  ASSERT_TRUE(read.Load(path));
  EXPECT_GE(read.Size(), 10 + (10 + 1 + 2 + 4000) + (10 + 1 + 20));
  EXPECT_EQ(read.Title().substr(0, 10), std::string(10, '\xC6'));
}

}  // namespace
}  // namespace sonivert
