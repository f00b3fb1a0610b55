/*
 * Wraps libxlsxwriter in constant-memory mode. The constructor opens the workbook and its bold and
 * date formats, and beginSheet, then nextRow before each row's cells, place the writes. close
 * writes the file, while the destructor only frees it.
 */
#include "XlsxWorkbook.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>
#include <xlsxwriter.h>

namespace {
constexpr double MsPerDay = 86'400'000.0;
constexpr double UnixEpochInSpreadsheetDays = 25569.0; // 1970-01-01 counted from 1899-12-30
} // namespace

XlsxWorkbook::XlsxWorkbook(const QString &path, std::size_t rowsPerSheet)
    : rowsPerSheet_(std::clamp<std::size_t>(rowsPerSheet, 1, RowsPerSheet))
{
    lxw_workbook_options options{};
    // Each row goes to disk once a later row is begun, so cells must be written row by row in
    // order.
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE; // a week's rows pass 4 GB of XML before compression
    book_ = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!book_) {
        failure_ = QStringLiteral("nie można utworzyć skoroszytu");
        return;
    }
    bold_ = workbook_add_format(book_);
    format_set_bold(bold_);
    date_ = workbook_add_format(book_);
    format_set_num_format(date_, "yyyy-mm-dd hh:mm:ss.000");
}

XlsxWorkbook::~XlsxWorkbook()
{
    // Abandoned: freed without the zipping a close does, which would cost a whole save.
    if (book_)
        lxw_workbook_free(book_);
}

bool XlsxWorkbook::beginSheet(const QString &name, const QStringList &titles)
{
    name_ = name;
    titles_ = titles;
    part_ = 1;
    return addSheet();
}

bool XlsxWorkbook::addSheet()
{
    const QString name = part_ == 1 ? name_ : QStringLiteral("%1 %2").arg(name_).arg(part_);
    sheet_ = workbook_add_worksheet(book_, name.toUtf8().constData());
    if (!sheet_)
        return false;
    row_ = 0;
    for (qsizetype c = 0; c < titles_.size(); ++c)
        worksheet_write_string(sheet_, 0, lxw_col_t(c), titles_[c].toUtf8().constData(), bold_);
    worksheet_freeze_panes(sheet_, 1, 0);
    return true;
}

bool XlsxWorkbook::nextRow()
{
    // With a limit of 3, the fourth call opens part 2, whose row_ restarts at 0 under the titles
    // and then becomes 1.
    if (row_ == rowsPerSheet_) {
        ++part_;
        if (!addSheet())
            return false;
    }
    ++row_;
    return true;
}

void XlsxWorkbook::number(int column, double value)
{
    if (std::isnan(value))
        worksheet_write_string(sheet_, row_, lxw_col_t(column), "NaN", nullptr);
    else
        worksheet_write_number(sheet_, row_, lxw_col_t(column), value, nullptr);
}

void XlsxWorkbook::reading(int column, double value)
{
    // A double that a float holds exactly is taken as a float32 reading and replaced by the double
    // of the float's shortest decimal: 171.55999755859375 becomes 171.56.
    const auto single = float(value);
    if (double(single) == value) {
        char digits[32];
        const auto written = std::to_chars(digits, digits + sizeof digits, single);
        std::from_chars(digits, written.ptr, value);
    }
    number(column, value);
}

void XlsxWorkbook::date(int column, std::int64_t ms)
{
    // Days since 1899-12-30 with the time of day as the fraction: 0 ms gives 25569.0, and 43 200
    // 000 ms gives 25569.5.
    worksheet_write_number(sheet_, row_, lxw_col_t(column), double(ms) / MsPerDay + UnixEpochInSpreadsheetDays,
                           date_);
}

void XlsxWorkbook::text(int column, const QString &value)
{
    worksheet_write_string(sheet_, row_, lxw_col_t(column), value.toUtf8().constData(), nullptr);
}

QString XlsxWorkbook::close()
{
    // book_ is cleared first, since the library frees the workbook on close whatever the result.
    const lxw_error error = workbook_close(std::exchange(book_, nullptr));
    return error == LXW_NO_ERROR ? QString() : QString::fromUtf8(lxw_strerror(error));
}
