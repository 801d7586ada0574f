#pragma once

// The numbers of the stream-facts box and the track fields.

#include <QString>
#include <cstdint>

namespace sonivert::ui {

struct NumericSeparators {
  QString Decimal = QStringLiteral(".");
  QString Group = QStringLiteral(",");
};

// The separators of the user's numeric locale; a point and a comma when none is set.
NumericSeparators UserNumericSeparators();

// Decimal digits, no grouping, a minus sign for negative values.
QString FormatInteger(int64_t value);

// The MPEG play time: the shortest decimal form with at most 15 significant digits,
// no trailing zeros, a separator only when there is a fraction (1/3 s gives
// "0.333333333333333", 3 s gives "3").
QString FormatMpegPlayTime(double seconds, const NumericSeparators& separators);

// The Ogg play time: rounded to 5 significant digits, then shown with exactly 3
// decimals and thousands grouping (3600.5 s gives "3,600.500").
QString FormatOggPlayTime(double seconds, const NumericSeparators& separators);

}  // namespace sonivert::ui
