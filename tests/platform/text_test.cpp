/*
 * Checks the byte-level text helpers: trimming, ASCII upper-casing, splitting at a slash and
 * integer parsing. The table-driven tests stream the input text into each failure, so a failing
 * row can be identified.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace sonivert::platform {
namespace {

TEST(TextTest, TrimRemovesBytesUpToSpace) {
  // The explicit length 8 keeps the embedded NULs; without it the string would end at the first
  // byte and be empty.
  const std::string padded = std::string("\0\t X\0Y \x1F", 8);
  EXPECT_EQ(TrimBytes(padded), std::string("X\0Y", 3));
  EXPECT_EQ(TrimRightBytes(padded), std::string("\0\t X\0Y", 6));
  EXPECT_EQ(TrimBytes("   "), "");
  EXPECT_EQ(TrimBytes("\x80 "), "\x80");  // bytes above 127 are text
}

TEST(TextTest, UpperCaseTouchesOnlyAsciiLetters) {
  EXPECT_EQ(UpperCaseAscii("title=\xE9z"), "TITLE=\xE9Z");
}

TEST(TextTest, TrackTextPieces) {
  // Empty text does not count as digits, and text without a slash comes back whole.
  const struct {
    const char* text;
    bool digits;
    const char* beforeSlash;
  } cases[] = {
      {"0123456789", true, "0123456789"}, {"", false, ""},   {"3/12", false, "3"},  {"/5", false, ""},
      {"+5", false, "+5"},                {" 3", false, " 3"}, {"3a", false, "3a"}, {"1/2/3", false, "1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AllDecimalDigits(c.text), c.digits) << c.text;
    EXPECT_EQ(BeforeFirstSlash(c.text), c.beforeSlash) << c.text;
  }
}

TEST(TextTest, IntegerConversion) {
  // Leading spaces are accepted, trailing ones are not. Hex must fit a signed 32-bit value too:
  // $80000000 fails instead of wrapping to INT32_MIN.
  const struct {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {
      {"0", true, 0},           {"03", true, 3},          {"  12", true, 12},
      {"+7", true, 7},          {"-1", true, -1},         {"$10", true, 16},
      {"x10", true, 16},        {"X1f", true, 31},        {"0x10", true, 16},
      {"0XfF", true, 255},      {"-$10", true, -16},      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN}, {"$7FFFFFFF", true, 2147483647},
      {"2147483648", false, 0}, {"$80000000", false, 0},  {"$FFFFFFFF", false, 0},
      {"", false, 0},           {" ", false, 0},          {"-", false, 0},
      {"$", false, 0},          {"0x", false, 0},         {"A1", false, 0},
      {"12a", false, 0},        {"3 ", false, 0},         {"3 /12", false, 0},
      {"1 2", false, 0},        {"99999999999999999999", false, 0},
  };
  for (const auto& c : cases) {
    // No row expects -99, so a success that leaves the output unset is caught.
    int32_t value = -99;
    EXPECT_EQ(TryStrToInt(c.text, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(TextTest, ConversionErrorNamesTheText) {
  try {
    StrToInt("12a");
    // Reached only if nothing was thrown.
    FAIL();
  } catch (const ConvertError& error) {
    EXPECT_STREQ(error.what(), "'12a' is not a valid integer value");
  }
}

}  // namespace
}  // namespace sonivert::platform
