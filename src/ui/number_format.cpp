#include "ui/number_format.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace sonivert::ui {
namespace {

// Groups the digits of a whole number by three from the right.
QString GroupThousands(const std::string& digits, const QString& group) {
  QString grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += group;
    grouped += QChar(digits[i]);
  }
  return grouped;
}

// Number to text without the C library's locale, which Qt sets from the environment.
std::string ToChars(double value, std::chars_format format, int precision) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, format, precision);
  return std::string(text, result.ptr);
}

}  // namespace

NumericSeparators UserNumericSeparators() {
  // Qt's system locale follows LC_ALL, LC_NUMERIC and LANG, and is the C locale (a
  // point and a comma) when none of them is set.
  const QLocale locale = QLocale::system();
  NumericSeparators separators;
  if (!locale.decimalPoint().isEmpty()) separators.Decimal = locale.decimalPoint();
  if (!locale.groupSeparator().isEmpty()) separators.Group = locale.groupSeparator();
  return separators;
}

QString FormatInteger(int64_t value) { return QString::number(value); }

QString FormatMpegPlayTime(double seconds, const NumericSeparators& separators) {
  const std::string text = ToChars(seconds, std::chars_format::general, 15);
  return QString::fromLatin1(text.c_str()).replace(u'.', separators.Decimal);
}

QString FormatOggPlayTime(double seconds, const NumericSeparators& separators) {
  if (!std::isfinite(seconds)) return QString::number(seconds);
  constexpr int kSignificant = 5;
  constexpr int kDecimals = 3;

  // 25 correctly rounded significant digits decide the rounding below exactly: a
  // double that is not itself a tie lies far above that precision from one.
  const std::string text = ToChars(std::fabs(seconds), std::chars_format::scientific, 24);
  const size_t e = text.find('e');
  std::string digits = text.substr(0, e);
  digits.erase(1, 1);  // the point after the first digit
  const int exponent = std::stoi(text.substr(e + 1));  // of the first digit

  // The value is rounded at the coarser of its fifth significant digit and its third
  // decimal, halves away from zero: `rounded` units of 10^unit.
  const int unit = std::max(exponent - (kSignificant - 1), -kDecimals);
  const int kept = exponent - unit + 1;  // digits at or above `unit`
  std::string rounded = kept > 0 ? digits.substr(0, kept) : "0";
  const bool roundUp = kept >= 0 && digits[kept] >= '5';
  if (roundUp) {
    int i = static_cast<int>(rounded.size()) - 1;
    for (; i >= 0 && rounded[i] == '9'; --i) rounded[i] = '0';
    if (i >= 0)
      ++rounded[i];
    else
      rounded.insert(rounded.begin(), '1');
  }

  // Thousandths: `rounded` followed by unit + 3 zeros.
  std::string thousandths = rounded + std::string(unit + kDecimals, '0');
  thousandths.erase(0, std::min(thousandths.find_first_not_of('0'), thousandths.size()));
  if (thousandths.size() < kDecimals + 1)
    thousandths.insert(0, kDecimals + 1 - thousandths.size(), '0');
  const bool zero = thousandths.find_first_not_of('0') == std::string::npos;

  const std::string whole = thousandths.substr(0, thousandths.size() - kDecimals);
  const std::string fraction = thousandths.substr(thousandths.size() - kDecimals);
  QString shown = GroupThousands(whole, separators.Group) + separators.Decimal +
                  QString::fromLatin1(fraction.c_str());
  if (seconds < 0 && !zero) shown.prepend(u'-');
  return shown;
}

}  // namespace sonivert::ui
