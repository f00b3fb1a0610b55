#pragma once

#include <QLocale>

/// How a CSV separates its fields and writes its decimals: spreadsheets of decimal-comma
/// locales (Polish among them) take a semicolon and a decimal comma, the others a comma and a
/// point.
struct CsvFormat {
    char separator = ',';
    char decimal = '.';
    static CsvFormat commaAndPoint() { return {',', '.'}; }
    static CsvFormat semicolonAndComma() { return {';', ','}; }
    /// The format a spreadsheet of `locale` opens directly.
    static CsvFormat of(const QLocale &locale)
    {
        return locale.decimalPoint() == QLatin1String(",") ? semicolonAndComma() : commaAndPoint();
    }
    bool operator==(const CsvFormat &) const = default;
};
