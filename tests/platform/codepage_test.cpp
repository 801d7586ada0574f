/*
 * Checks the conversions between single-byte Windows text, UTF-16 and UTF-8, and the choice of a
 * code page from a locale name. The ANSI conversions take no code page argument: they use the one
 * last given to SetAnsiCodePage, so each test selects it before converting and the fixture puts
 * 1252 back. Characters without a place in the selected page become a question mark. The UTF-8
 * tests need no code page except where they end in ANSI text.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace sonivert::platform {
namespace {

class CodePageTest : public ::testing::Test {
 protected:
  void TearDown() override { SetAnsiCodePage(1252); }
};

TEST_F(CodePageTest, LocaleChoosesTheWindowsCodePage) {
  // The language part decides, with or without a country, encoding or modifier: "mk" and
  // "sr_RS@latin" both give 1251. It must match as a whole, so "rus" falls back to 1252 although
  // it begins with "ru".
  const struct {
    const char* locale;
    int codePage;
  } cases[] = {
      {"ru_RU.UTF-8", 1251}, {"uk_UA", 1251}, {"be_BY.UTF-8", 1251}, {"bg_BG", 1251},
      {"sr_RS@latin", 1251}, {"mk", 1251},    {"cs_CZ.UTF-8", 1250}, {"pl_PL", 1250},
      {"hu_HU", 1250},       {"sk_SK", 1250}, {"sl_SI", 1250},       {"hr_HR", 1250},
      {"ro_RO", 1250},       {"en_US.UTF-8", 1252}, {"C", 1252},     {"POSIX", 1252},
      {"", 1252},            {"rus", 1252},
  };
  for (const auto& c : cases) EXPECT_EQ(CodePageForLocale(c.locale), c.codePage) << c.locale;
}

TEST_F(CodePageTest, EveryByteRoundTripsInEveryCodePage) {
  for (int codePage : {1250, 1251, 1252}) {
    SetAnsiCodePage(codePage);
    std::string all;
    // All 256 values take part, including zero and the bytes a page leaves undefined, which
    // survive because they map to the same value and back.
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(WideToAnsi(AnsiToWide(all)), all) << codePage;
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all) << codePage;
  }
}

TEST_F(CodePageTest, KnownCharacters) {
  SetAnsiCodePage(1251);
  EXPECT_EQ(AnsiCharToWide(0xC0), u'\u0410');  // А
  EXPECT_EQ(AnsiCharToWide(0x98), u'\u0098');  // undefined: same value
  EXPECT_EQ(AnsiToUtf8("\xCF\xF0\xE8\xE2\xE5\xF2"), "Привет");
  // The same character gives 0xE9 once 1252 is selected below, so the result depends on the
  // current page.
  EXPECT_EQ(WideCharToAnsi(U'é'), '?');
  SetAnsiCodePage(1252);
  EXPECT_EQ(AnsiCharToWide(0x80), u'\u20AC');
  EXPECT_EQ(AnsiCharToWide(0x81), u'\u0081');
  EXPECT_EQ(WideCharToAnsi(U'é'), '\xE9');
  EXPECT_EQ(WideCharToAnsi(U'Ж'), '?');
  SetAnsiCodePage(1250);
  EXPECT_EQ(WideCharToAnsi(U'ł'), '\xB3');
  EXPECT_THROW(SetAnsiCodePage(437), std::invalid_argument);
}

TEST_F(CodePageTest, CharactersBeyondSixteenBitsAndLoneSurrogatesGiveOneQuestionMark) {
  EXPECT_EQ(WideToAnsi(u"A\U0001F600B"), "A?B");
  EXPECT_EQ(WideToAnsi(std::u16string{u'A', char16_t(0xD83D), u'B'}), "A?B");
  EXPECT_EQ(WideToAnsi(std::u16string{u'A', char16_t(0xDE00)}), "A?");
  // The literal is split because B is a hex digit and would otherwise become part of the \x80
  // escape.
  EXPECT_EQ(Utf8ToAnsi("A\xF0\x9F\x98\x80" "B"), "A?B");
}

TEST_F(CodePageTest, Utf8DecodingFollowsRfc3629) {
  // The rejected cases sit next to the limits: ED A0 80 would be U+D800, the first surrogate, and
  // F4 90 80 80 would be 0x110000, one past the last character. Among the accepted ones, E2 82 AC
  // gives 0x2000 + 0x80 + 0x2C = 0x20AC.
  const struct {
    std::string bytes;
    bool wellFormed;
    char32_t character;
  } cases[] = {
      {"A", true, U'A'},
      {"\xC3\xA9", true, 0xE9},
      {"\xE2\x82\xAC", true, 0x20AC},
      {"\xF0\x9F\x98\x80", true, 0x1F600},
      {"\xF4\x8F\xBF\xBF", true, 0x10FFFF},
      {"\xC0\x80", false, 0},          // overlong
      {"\xC1\xBF", false, 0},          // overlong
      {"\xE0\x9F\xBF", false, 0},      // overlong
      {"\xED\xA0\x80", false, 0},      // surrogate
      {"\xF0\x8F\xBF\xBF", false, 0},  // overlong
      {"\xF4\x90\x80\x80", false, 0},  // beyond 0x10FFFF
      {"\xF5\x80\x80\x80", false, 0},
      {"\x80", false, 0},              // continuation byte as lead
      {"\xE2\x82", false, 0},          // cut short
      {"\xE2\x82" "A", false, 0},
  };
  for (const auto& c : cases) {
    size_t pos = 0;
    char32_t character = 0;
    EXPECT_EQ(DecodeUtf8Sequence(c.bytes, pos, character), c.wellFormed) << testing::PrintToString(c.bytes);
    if (c.wellFormed) {
      EXPECT_EQ(character, c.character);
      EXPECT_EQ(pos, c.bytes.size());
    } else {
      // A failed decode leaves the position alone, so the caller chooses how far to step.
      EXPECT_EQ(pos, 0u);
    }
  }
  EXPECT_EQ(Utf8ToAnsi("A\xE2\x82" "A"), "A??A");
}

TEST_F(CodePageTest, Utf8DecodingReplacesEachByteThatStartsNoSequence) {
  // The last case passes explicit lengths because a plain literal would end at its zero byte.
  const struct {
    std::string bytes;
    std::u32string characters;
  } cases[] = {
      {"", U""},
      {"A\xC3\xA9\xF0\x9F\x98\x80", U"A\u00E9\U0001F600"},
      {"A\xE2\x82" "A", U"A**A"},
      {"\xC0\x80\xFF", U"***"},
      {std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeUtf8(c.bytes, U'*'), c.characters) << testing::PrintToString(c.bytes);
  EXPECT_EQ(DecodeUtf8("\xE2\x82", 0xFFFD), U"\uFFFD\uFFFD");
}

}  // namespace
}  // namespace sonivert::platform
