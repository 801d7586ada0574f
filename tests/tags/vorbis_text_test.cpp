#include "tags/vorbis_text.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace sonivert::vorbis {
namespace {

class VorbisTextTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::SetAnsiCodePage(1252); }
};

TEST_F(VorbisTextTest, DecodesWellFormedSequencesAndOneQuestionMarkPerBadByte) {
  const struct {
    const char* bytes;
    std::u16string wide;
  } cases[] = {
      {"Abc", u"Abc"},
      {"Caf\xC3\xA9", u"Caf\u00E9"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xEF\xBF\xBF", u"\uFFFF"},
      // Four bytes give a character beyond 16 bits, held as a surrogate pair.
      {"AB\xF0\x9F\x98\x80" "CD", u"AB\U0001F600CD"},
      // A sequence cut short: each of its bytes is one '?', and decoding goes on.
      {"A\xE2\x82" "A", u"A??A"},
      {"A\xE2\x82", u"A??"},
      {"\x80\xBF", u"??"},
      {"\xC0\x80", u"??"},          // overlong
      {"\xED\xA0\x80", u"???"},     // a surrogate
      {"\xF4\x90\x80\x80", u"????"},  // beyond 0x10FFFF
      {"\xF5\xFF" "z", u"??z"},
      {"x\xC3", u"x?"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToWideText(c.bytes), c.wide) << c.bytes;
  EXPECT_EQ(Utf8ToWideText(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
}

TEST_F(VorbisTextTest, DecodesToTheCodePageWithOneQuestionMarkPerMissingCharacter) {
  EXPECT_EQ(DecodeToTagText("Caf\xC3\xA9"), "Caf\xE9");
  EXPECT_EQ(DecodeToTagText("AB\xF0\x9F\x98\x80" "CD"), "AB?CD");
  EXPECT_EQ(DecodeToTagText("\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE"), "????");  // Кино has no place in 1252
  platform::SetAnsiCodePage(1251);
  EXPECT_EQ(DecodeToTagText("\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE"), "\xCA\xE8\xED\xEE");
  EXPECT_EQ(DecodeToTagText("Caf\xC3\xA9"), "Caf?");
}

TEST_F(VorbisTextTest, EveryCodePageTextComesBackThroughUtf8) {
  for (int codePage : {1250, 1251, 1252}) {
    platform::SetAnsiCodePage(codePage);
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(DecodeToTagText(platform::AnsiToUnicode(all).Utf8()), all) << codePage;
  }
}

}  // namespace
}  // namespace sonivert::vorbis
