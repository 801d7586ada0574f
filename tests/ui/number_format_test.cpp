// The number formats of the stream-facts box.

#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "ui/number_format.h"

namespace sonivert::ui {
namespace {

const NumericSeparators kPointComma{QStringLiteral("."), QStringLiteral(",")};
const NumericSeparators kCommaPoint{QStringLiteral(","), QStringLiteral(".")};

TEST(NumberFormatTest, IntegersArePlain) {
  EXPECT_EQ(FormatInteger(0), "0");
  EXPECT_EQ(FormatInteger(44100), "44100");
  EXPECT_EQ(FormatInteger(2147483647), "2147483647");
  EXPECT_EQ(FormatInteger(-12), "-12");
}

struct PlayTime {
  double seconds;
  const char* pointComma;
  const char* commaPoint;
};

TEST(NumberFormatTest, MpegPlayTimeIsTheShortestFormOf15Digits) {
  const PlayTime cases[] = {
      {1.0 / 3.0, "0.333333333333333", "0,333333333333333"},
      {3.0, "3", "3"},
      {0.0, "0", "0"},
      {1.044897959183673, "1.04489795918367", "1,04489795918367"},
      {245.5, "245.5", "245,5"},
      {3600.5, "3600.5", "3600,5"},  // never grouped
      {2.0 / 3.0, "0.666666666666667", "0,666666666666667"},
      {123456789.125, "123456789.125", "123456789,125"},
  };
  for (const PlayTime& c : cases) {
    EXPECT_EQ(FormatMpegPlayTime(c.seconds, kPointComma), c.pointComma) << c.seconds;
    EXPECT_EQ(FormatMpegPlayTime(c.seconds, kCommaPoint), c.commaPoint) << c.seconds;
  }
}

TEST(NumberFormatTest, OggPlayTimeHasFiveDigitsThreeDecimalsAndGrouping) {
  const PlayTime cases[] = {
      {245.67891, "245.680", "245,680"},
      {0.5, "0.500", "0,500"},
      {3600.5, "3,600.500", "3.600,500"},
      {1.0, "1.000", "1,000"},
      {0.0, "0.000", "0,000"},
      {99999.5, "100,000.000", "100.000,000"},   // the rounding carries into a sixth digit
      {123456.7, "123,460.000", "123.460,000"},  // five significant digits, then zeros
      {1234567.0, "1,234,600.000", "1.234.600,000"},
      {1234.25, "1,234.300", "1.234,300"},       // a half goes away from zero
      {0.00049, "0.000", "0,000"},               // the third decimal bounds the rounding
      {0.0005, "0.001", "0,001"},
      {0.12344, "0.123", "0,123"},
      {9.99951, "10.000", "10,000"},
      {-3600.5, "-3,600.500", "-3.600,500"},
  };
  for (const PlayTime& c : cases) {
    EXPECT_EQ(FormatOggPlayTime(c.seconds, kPointComma), c.pointComma) << c.seconds;
    EXPECT_EQ(FormatOggPlayTime(c.seconds, kCommaPoint), c.commaPoint) << c.seconds;
  }
}

TEST(NumberFormatTest, SeparatorsComeFromTheNumericLocale) {
  test::EnsureApplication();
  // CTest runs the tests in the C locale: a point and a comma.
  const NumericSeparators separators = UserNumericSeparators();
  EXPECT_EQ(separators.Decimal, ".");
  EXPECT_EQ(separators.Group, ",");
}

}  // namespace
}  // namespace sonivert::ui
