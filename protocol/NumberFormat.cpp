/*
 * Converts between numbers and the text the windows show or the user types. FormatGeneral writes
 * general notation with the locale's separator, and FormatParameter and AcceptedValues build on
 * it. ReadTypedNumber trims and reads typed text with either separator, then checks wholeness,
 * rounding, bounds and zero in that order. Each refusal ends with the AcceptedValues text.
 */
#include "NumberFormat.h"

#include <QLocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

double RoundDecimal(double x, int digit)
{
    // A negative digit rounds to a fraction. For example, RoundDecimal(12.3456, -3) uses a factor
    // of 0.001, divides to 12345.6, takes nearbyint to get 12346 and multiplies back to about
    // 12.346.
    const double factor = std::pow(10.0, digit);
    return std::nearbyint(x / factor) * factor;
}

QString FormatGeneral(double x)
{
    if (std::isnan(x))
        return QStringLiteral("NAN");
    if (std::isinf(x))
        return x < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (x == 0)
        return QStringLiteral("0");

    // 15 significant digits and the decimal exponent, e.g. "1.23450000000000e+02".
    char scientific[32];
    // The magnitude is formatted, so the sign is added only at the end. For 123.45 this gives
    // "1.23450000000000e+02". The next line skips the point to keep 15 digits, and the exponent is
    // 2.
    std::snprintf(scientific, sizeof scientific, "%.14e", std::fabs(x));
    QString digits = QString::fromLatin1(scientific, 1) + QString::fromLatin1(scientific + 2, 14);
    const int exponent = std::atoi(std::strchr(scientific, 'e') + 1);
    // Trailing zeros are dropped but one digit always stays: "123450000000000" becomes "12345".
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);

    const QString separator = QLocale().decimalPoint();
    QString text;
    // For exponent -5, 1.5e-5 becomes "0", the separator, four zeros and "15". For exponent 2,
    // "12345" splits after 3 integer digits into "123" and "45". "12" with exponent 2 is padded to
    // "120".
    if (exponent >= -5 && exponent < 15) {
        if (exponent < 0) {
            text = QStringLiteral("0") + separator + QString(-exponent - 1, QLatin1Char('0')) + digits;
        } else {
            const int integerDigits = exponent + 1;
            if (digits.size() <= integerDigits)
                text = digits + QString(integerDigits - digits.size(), QLatin1Char('0'));
            else
                text = digits.left(integerDigits) + separator + digits.mid(integerDigits);
        }
    } else {
        // Values outside the fixed range put one digit before the separator and an "E" exponent:
        // 1e-6 gives "1E-6".
        text = digits.left(1);
        if (digits.size() > 1)
            text += separator + digits.mid(1);
        text += QStringLiteral("E") + QString::number(exponent);
    }
    return x < 0 ? QStringLiteral("-") + text : text;
}

QString DecimalComma(QString text)
{
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

namespace {

/// A decimal number with "," or "." as its separator; none for anything else.
std::optional<double> readDecimal(QString text)
{
    // A comma becomes a point so that the C locale reads either separator. A comma meant as a
    // thousands separator is therefore read as the decimal one: "1,234" reads as 1.234.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(text, &ok);
    // Text that parses to infinity or NaN is refused like non-numbers.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

TypedNumber ReadTypedNumber(const QString &text, const NumberLimits &limits)
{
    const QString typed = text.trimmed();
    const auto refuse = [&](const QString &reason) {
        return TypedNumber{std::nullopt, limits.field + QStringLiteral(": ") + reason + QLatin1Char('\n') +
                                             AcceptedValues(limits) + QLatin1Char('.')};
    };
    if (typed.isEmpty())
        return refuse(QStringLiteral("nie wpisano wartości."));
    const QString quoted = QStringLiteral("„") + typed + QStringLiteral("”");
    const auto typedValue = readDecimal(typed);
    if (!typedValue)
        return refuse(quoted + QStringLiteral(" nie jest liczbą."));
    // Wholeness is judged on the value as typed, before any rounding.
    if (limits.whole && std::trunc(*typedValue) != *typedValue)
        return refuse(quoted + QStringLiteral(" nie jest liczbą całkowitą."));
    // Bounds are checked after rounding. For example, with roundTo -3 and highest 1, a typed
    // 1.0004 becomes 1 and is accepted.
    const double value = limits.roundTo ? RoundDecimal(*typedValue, *limits.roundTo) : *typedValue;
    if (value < limits.lowest || value > limits.highest)
        return refuse(quoted + QStringLiteral(" jest poza zakresem."));
    // The message tells a typed 0 from a value that only rounds to 0, such as 0.0004 with roundTo
    // -3.
    if (limits.zeroRefused && value == 0)
        return refuse(*typedValue == 0 ? quoted + QStringLiteral(" jest niedozwolone.")
                                       : quoted + QStringLiteral(" po zaokrągleniu daje 0, a 0 jest niedozwolone."));
    return {value, {}};
}

QString AcceptedValues(const NumberLimits &limits)
{
    QString text = QStringLiteral("Dozwolone wartości: od ") + FormatGeneral(limits.lowest) + QStringLiteral(" do ") +
                   FormatGeneral(limits.highest) + limits.unit;
    if (limits.zeroRefused)
        text += QStringLiteral(", oprócz 0");
    if (limits.whole)
        text += QStringLiteral(", liczby całkowite");
    return text;
}

QString FormatParameter(float value)
{
    return FormatGeneral(RoundDecimal(value, -3));
}

QString ReadingText(float value)
{
    return QString::asprintf("%3.4f", double(value));
}
