/*
 * Formats milliseconds since 1970 as ISO 8601 text appended to a byte array, either in UTC with a
 * trailing Z or shifted into local time with a ±hh:mm offset. Days and time of day are split by
 * floor division, so times before 1970 still get a time of day within range. The date then comes
 * from a day-count-to-civil conversion over 400-year eras.
 */
#include "IsoTime.h"

#include <cstdlib>

namespace {

void appendDigits(QByteArray &out, unsigned value, int digits)
{
    char text[8];
    for (int i = digits - 1; i >= 0; --i) {
        // Digits are written right to left with zero padding: 7 in 2 digits gives 07.
        text[i] = char('0' + value % 10);
        value /= 10;
    }
    out.append(text, digits);
}

qint64 floorDiv(qint64 a, qint64 b)
{
    // Rounds toward minus infinity: floorDiv(-1, 86400000) is -1, not 0, so msOfDay becomes
    // 86399999, shown as 23:59:59.999.
    return a / b - (a % b < 0 ? 1 : 0);
}

} // namespace

namespace {

/// "2026-12-10T22:51:03.123" of ms since 1970, without a zone.
void appendIsoDateTime(QByteArray &out, qint64 utcMs)
{
    const qint64 days = floorDiv(utcMs, 86400000);
    const qint64 msOfDay = utcMs - days * 86400000;
    // The civil date of a day count (proleptic Gregorian), after Howard Hinnant's days_from_civil inverse.
    const qint64 z = days + 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 dayOfEra = z - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 monthIndex = (5 * dayOfYear + 2) / 153;
    const unsigned day = unsigned(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    // Months count from March, so the leap day ends the year; indices 10 and 11 are January and
    // February, which belong to the next civil year.
    const unsigned month = unsigned(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    const qint64 year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    appendDigits(out, unsigned(year), 4);
    out.append('-');
    appendDigits(out, month, 2);
    out.append('-');
    appendDigits(out, day, 2);
    out.append('T');
    appendDigits(out, unsigned(msOfDay / 3600000), 2);
    out.append(':');
    appendDigits(out, unsigned(msOfDay / 60000 % 60), 2);
    out.append(':');
    appendDigits(out, unsigned(msOfDay / 1000 % 60), 2);
    out.append('.');
    appendDigits(out, unsigned(msOfDay % 1000), 3);
}

} // namespace

void appendIsoUtc(QByteArray &out, qint64 utcMs)
{
    appendIsoDateTime(out, utcMs);
    out.append('Z');
}

void appendIsoWithOffset(QByteArray &out, qint64 utcMs, int offsetSeconds)
{
    appendIsoDateTime(out, utcMs + qint64(offsetSeconds) * 1000);
    // Example: -5400 s gives 90 minutes, written -01:30.
    const unsigned minutes = unsigned(std::abs(offsetSeconds) / 60);
    out.append(offsetSeconds < 0 ? '-' : '+');
    appendDigits(out, minutes / 60, 2);
    out.append(':');
    appendDigits(out, minutes % 60, 2);
}
