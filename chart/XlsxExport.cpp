/*
 * Writes the chart into an XLSX workbook through XlsxWorkbook, one row per point position with
 * four columns per series after the index. The point sheets come first, then the notes and the
 * run's details in sheets of their own. Each sheet is opened with beginSheet and each row with
 * nextRow, and cells are then set by column. One LocalOffset serves every row and note.
 * saveXlsxSheets writes under the name saveFileByName gives and succeeds only when the book closes
 * cleanly and all points were read.
 */
#include "XlsxExport.h"

#include "ChartData.h"
#include "ExportColumns.h"
#include "LocalOffset.h"
#include "XlsxWorkbook.h"

namespace {

QStringList titlesOf(const ChartData &chart)
{
    // Titles follow the order of each series' four cells: X, UTC time, local time, Y.
    QStringList titles{ExportColumns::indexTitle()};
    for (int i = 0; i < ChartData::SeriesCount; ++i)
        titles << ExportColumns::xTitle(chart.style(i)) << ExportColumns::timeTitle(chart.style(i))
               << ExportColumns::localTimeTitle(chart.style(i)) << ExportColumns::yTitle(chart.style(i));
    return titles;
}

/// The notes, in a sheet of their own, and the run's details; false when a sheet was refused.
bool writeNotesAndDetails(XlsxWorkbook &book, const ChartData &chart, LocalOffset &local)
{
    if (!chart.notes().empty()) {
        if (!book.beginSheet(QStringLiteral("Notatki"), {QStringLiteral("czas [s]"), QStringLiteral("czas UTC"),
                                                         QStringLiteral("czas lokalny"), QStringLiteral("notatka")}))
            return false;
        for (const ChartNote &note : chart.notes()) {
            if (!book.nextRow())
                return false;
            book.number(0, note.x);
            // A note without a UTC time leaves both date cells blank but keeps its seconds and
            // text.
            if (const std::optional<qint64> utc = chart.utcAt(note.run, note.x)) {
                book.date(1, *utc);
                // The offset is in seconds: +3600 s adds 3 600 000 ms.
                book.date(2, *utc + qint64(local.secondsAt(*utc)) * 1000);
            }
            book.text(3, note.text);
        }
    }
    const auto details = chart.details().filled();
    if (details.empty())
        return true;
    if (!book.beginSheet(QStringLiteral("Informacje"), {QStringLiteral("Informacja"), QStringLiteral("Wartość")}))
        return false;
    for (const auto &[label, text] : details) {
        if (!book.nextRow())
            return false;
        book.text(0, label);
        book.text(1, text);
    }
    return true;
}

/// Writes the workbook into `path`; false with the reason when it could not be written whole.
bool writeWorkbook(const ChartData &chart, const QString &path, const Progress &progress, std::size_t rowsPerSheet,
                   QString &reason)
{
    XlsxWorkbook book(path, rowsPerSheet);
    // A workbook that could not be opened reports it at once, before any sheet is begun.
    if (!(reason = book.failure()).isEmpty())
        return false;
    // The workbook gives no reason for a refusal, so one common reason is set.
    const auto refused = [&reason] {
        reason = QStringLiteral("nie można dodać arkusza");
        return false;
    };
    if (!book.beginSheet(QStringLiteral("Wykres"), titlesOf(chart)))
        return refused();
    LocalOffset local;
    const std::size_t points = chart.longestSeries();
    for (std::size_t at = 0; at < points; ++at) {
        // Progress hears only rows 0, 4096, 8192 and so on.
        if (progress && at % 4096 == 0 && !progress(qint64(at), qint64(points))) {
            reason = QStringLiteral("eksport przerwano");
            return false;
        }
        // A false nextRow ends the export as a refused sheet.
        if (!book.nextRow())
            return refused();
        book.number(0, double(at));
        for (int i = 0; i < ChartData::SeriesCount; ++i) {
            const PointSeries &series = chart.series(i);
            // Past a series' end its four cells stay unset.
            if (at >= series.size())
                continue;
            // Series i takes columns 1 + 4i to 4 + 4i; series 2 takes 9 to 12.
            const int column = 1 + 4 * i;
            book.number(column, series.x(at));
            if (const std::optional<qint64> utc = chart.utcAt(series.run(at), series.x(at))) {
                book.date(column + 1, *utc);
                book.date(column + 2, *utc + qint64(local.secondsAt(*utc)) * 1000);
            }
            book.reading(column + 3, series.y(at));
        }
    }
    if (!writeNotesAndDetails(book, chart, local))
        return refused();
    // Asked again after the notes, so a cancel after the last rows still abandons the file.
    if (progress && !progress(qint64(points), qint64(points))) {
        reason = QStringLiteral("eksport przerwano");
        return false;
    }
    // close returns an empty string on success, otherwise the reason.
    reason = book.close();
    return reason.isEmpty();
}

} // namespace

Outcome saveXlsx(const ChartData &chart, const QString &path, const Progress &progress)
{
    return saveXlsxSheets(chart, path, XlsxWorkbook::RowsPerSheet, progress);
}

Outcome saveXlsxSheets(const ChartData &chart, const QString &path, std::size_t rowsPerSheet, const Progress &progress)
{
    return saveFileByName(path, [&](const QString &partial, QString &reason) {
        return writeWorkbook(chart, partial, progress, rowsPerSheet, reason) && allPointsRead(chart, reason);
    });
}
