#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

/// An Office Open XML workbook written row by row in constant memory: sheets of titled columns
/// (the title row bold and frozen), numbers as numbers, times as spreadsheet dates. Rows past a
/// sheet's limit go on to a further sheet of the same titles.
class XlsxWorkbook {
public:
    /// Rows a worksheet holds below its title row.
    static constexpr std::size_t RowsPerSheet = 1'048'575;

    /// A workbook written into `path`, of at most `rowsPerSheet` data rows a sheet.
    explicit XlsxWorkbook(const QString &path, std::size_t rowsPerSheet = RowsPerSheet);
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook &) = delete;
    XlsxWorkbook &operator=(const XlsxWorkbook &) = delete;

    /// Whether the file could be begun; the reason when it could not.
    QString failure() const { return failure_; }

    /// Starts a sheet `name` of these column titles; false when the library refused it.
    bool beginSheet(const QString &name, const QStringList &titles);
    /// The next data row: on this sheet, or the first of a further one once this one is full
    /// ("name 2", "name 3", … with the same titles).
    bool nextRow();

    /// A number; NaN is the text "NaN".
    void number(int column, double value);
    /// A reading the instrument sent as a float32, as the shortest decimal that reads back as that
    /// float ("171.56", not 171.55999755859375); a value no float holds is written as it is.
    void reading(int column, double value);
    /// A date and time, to the millisecond, of a clock read in ms since 1970 (of UTC or of the local wall clock).
    void date(int column, std::int64_t ms);
    void text(int column, const QString &value);

    /// Writes the file; the library's reason when that failed.
    QString close();

private:
    bool addSheet();

    lxw_workbook *book_ = nullptr;
    lxw_worksheet *sheet_ = nullptr;
    lxw_format *bold_ = nullptr;
    lxw_format *date_ = nullptr;
    QString name_;
    QStringList titles_;
    std::size_t rowsPerSheet_;
    int part_ = 0; // of the sheets named name_
    std::uint32_t row_ = 0;
    QString failure_;
};
