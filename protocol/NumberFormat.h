#pragma once

#include <QString>
#include <optional>

/// x rounded to the nearest multiple of 10^digit, halves to even, in double precision.
double RoundDecimal(double x, int digit);

/// The general text of a value: at most 15 significant digits, no trailing zeros, the
/// locale's decimal separator, fixed notation from 0.00001 up to 15 integer digits,
/// exponent notation ("1E-6") beyond.
QString FormatGeneral(double x);

/// A parameter of the instrument as the windows show it: rounded to thousandths first, so
/// that 12.346 stored as a float shows as 12.346 and not with the float's binary tail.
QString FormatParameter(float value);

/// A copy of the text with every "." replaced by ",".
QString DecimalComma(QString text);

/// A reading as the value fields show it: "%3.4f".
QString ReadingText(float value);

/// What a field the user types a number into takes, and how the refusals name it.
struct NumberLimits {
    QString field; ///< the field as the user knows it: "Wartość Progowa P1"
    double lowest = 0;
    double highest = 0;
    QString unit;               ///< written after the numbers: " ms", "°"; may be empty
    bool whole = false;         ///< whole numbers only
    std::optional<int> roundTo; ///< the digit the value is rounded to before it is checked (-3: thousandths)
    bool zeroRefused = false;   ///< 0 (after rounding) is refused inside the bounds too
};

/// A typed number as its field takes it, or why it is refused, in words the user can read.
struct TypedNumber {
    std::optional<double> value;
    QString refusal; ///< the field, the reason and the accepted values; empty when taken
};

/// Text typed by the user as a number for a field: "," and "." are both the decimal
/// separator, whatever the locale; rounded as the field keeps it, then checked against its limits.
TypedNumber ReadTypedNumber(const QString &text, const NumberLimits &limits);

/// The values a field accepts, for its tooltip and its refusals: "Dozwolone wartości: od 0 do 360°".
QString AcceptedValues(const NumberLimits &limits);
