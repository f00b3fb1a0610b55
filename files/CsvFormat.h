#pragma once

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <string_view>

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

    /// A number in the fewest digits that read back as it (a double, or a float32 reading as the
    /// instrument sent it), with this format's decimal; the view lives in `buffer`.
    template <typename Number> std::string_view digits(char (&buffer)[32], Number value) const
    {
        char *const end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        if (decimal != '.')
            std::replace(buffer, end, '.', decimal);
        return {buffer, std::size_t(end - buffer)};
    }
};
