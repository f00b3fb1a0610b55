/*
 * Writes the chart as a binary worksheet built in memory and flushed to the device once 64 KiB
 * gather. columnsOf decides once, from the first series with points, whether colour and X columns
 * appear, and that layout holds for every series. writeSpreadsheet emits a fixed start, the row
 * and column counts, the title row, one row per point position and an end. SheetBytes builds each
 * cell as a little-endian record. Progress is asked before each row and again after the end.
 */
#include "SpreadsheetExport.h"

#include "ChartData.h"
#include "ExportColumns.h"
#include "Windows1250.h"

#include <QIODevice>

#include <bit>
#include <cstdint>
#include <vector>

namespace {
// The flags are decided by this many leading points of the deciding series.
constexpr std::size_t InspectedPoints = 10001;
// The text's length goes out as one byte, so no text may exceed it.
constexpr std::size_t MaxTextBytes = 255;

enum class Content { Colour, X, Y };

struct Column {
    int series;
    Content content;
};

// X values are written only when they are not simply the positions 0, 1, 2, ...
bool xIsPosition(const PointSeries &series)
{
    // Called only for a non-empty series, since size() - 1 must name a point. Both ends are
    // checked first, then at most InspectedPoints points one by one.
    if (series.x(0) != 0 || series.x(series.size() - 1) != double(series.size() - 1))
        return false;
    for (std::size_t i = 0; i < series.size() && i < InspectedPoints; ++i) {
        if (series.x(i) != double(i))
            return false;
    }
    return true;
}

// The first series with a point decides for all; a series' points all carry its point colour.
std::vector<Column> columnsOf(const ChartData &chart)
{
    bool colours = false;
    bool xs = false;
    for (int i = 0; i < ChartData::SeriesCount; ++i) {
        if (!chart.series(i).empty()) {
            // Colour columns appear only when this series' point and line colours differ; every
            // other series follows its choice.
            colours = chart.style(i).pointColour != chart.style(i).lineColour;
            xs = !xIsPosition(chart.series(i));
            break;
        }
    }
    std::vector<Column> columns;
    for (int i = 0; i < ChartData::SeriesCount; ++i) {
        if (colours)
            columns.push_back({i, Content::Colour});
        if (xs)
            columns.push_back({i, Content::X});
        // With colours and X both on, series 0 takes sheet columns 1 to 3 and series 1 takes 4 to
        // 6, after the index in column 0.
        columns.push_back({i, Content::Y});
    }
    return columns;
}

class SheetBytes {
public:
    // Each word goes out low byte first.
    void word(std::uint16_t w)
    {
        bytes_.append(char(w & 0xFF));
        bytes_.append(char(w >> 8));
    }
    void cellHead(std::uint16_t code, std::uint16_t dataLength, std::uint16_t row, std::uint16_t column)
    {
        word(code);
        // The record length counts the 7 bytes of row, column and the three zero bytes that come
        // before the data.
        word(std::uint16_t(7 + dataLength));
        word(row);
        word(column);
        bytes_.append(3, '\0');
    }
    void number(std::uint16_t row, std::uint16_t column, double value)
    {
        // A point without a value is an empty cell.
        if (value != value) {
            empty(row, column);
            return;
        }
        cellHead(0x0003, 8, row, column);
        // The double's eight bytes go out low byte first.
        const auto bits = std::bit_cast<std::uint64_t>(value);
        for (int shift = 0; shift < 64; shift += 8)
            bytes_.append(char((bits >> shift) & 0xFF));
    }
    void text(std::uint16_t row, std::uint16_t column, const QString &value)
    {
        const QByteArray encoded = toWindows1250(value).left(MaxTextBytes);
        // The data length includes the length byte; the cut to 255 bytes keeps that byte from
        // wrapping.
        cellHead(0x0004, std::uint16_t(1 + encoded.size()), row, column);
        bytes_.append(char(encoded.size()));
        bytes_.append(encoded);
    }
    void empty(std::uint16_t row, std::uint16_t column) { cellHead(0x0001, 0, row, column); }
    void raw(const char *data, int size) { bytes_.append(data, size); }

    bool flushTo(QIODevice &out, QString &reason)
    {
        // A short write fails the export; the buffer is emptied either way.
        const bool written = out.write(bytes_) == bytes_.size();
        bytes_.clear();
        if (!written)
            reason = out.errorString();
        return written;
    }
    // Flushing at 64 KiB bounds memory whatever the number of rows.
    bool full() const { return bytes_.size() >= 1 << 16; }

private:
    QByteArray bytes_;
};

QString colourText(QRgb colour)
{
    // Example: red 255, green 128, blue 0 give #ff8000.
    return QString::asprintf("#%.2x%.2x%.2x", qRed(colour), qGreen(colour), qBlue(colour));
}

QString titleOf(const ChartData &chart, const Column &column)
{
    const SeriesStyle &style = chart.style(column.series);
    switch (column.content) {
    case Content::Colour:
        return ExportColumns::colourTitle(style);
    case Content::X:
        return ExportColumns::xTitle(style);
    case Content::Y:
        break;
    }
    return ExportColumns::yTitle(style);
}

void pointCell(SheetBytes &sheet, const ChartData &chart, const Column &column, std::uint16_t row,
               std::uint16_t sheetColumn, std::size_t at)
{
    const PointSeries &series = chart.series(column.series);
    // Past a shorter series' end its cells stay empty, and its colour column gets a zero-length
    // text.
    const bool present = at < series.size();
    switch (column.content) {
    case Content::Colour:
        sheet.text(row, sheetColumn, present ? colourText(chart.style(column.series).pointColour) : QString());
        return;
    case Content::X:
        present ? sheet.number(row, sheetColumn, series.x(at)) : sheet.empty(row, sheetColumn);
        return;
    case Content::Y:
        present ? sheet.number(row, sheetColumn, series.y(at)) : sheet.empty(row, sheetColumn);
        return;
    }
}
} // namespace

bool writeSpreadsheet(const ChartData &chart, QIODevice &out, QString &reason, const Progress &progress)
{
    const std::size_t points = chart.longestSeries();
    // The check comes before any byte is written, so a refused chart leaves out untouched.
    if (points > SpreadsheetMaxPoints) {
        reason = QStringLiteral("Arkusz mieści najwyżej 65 534 punkty serii, a wykres ma ich %1. "
                                "Zapisz dane wykresu jako CSV: ten format nie ma takiego limitu.")
                     .arg(points);
        return false;
    }
    const std::vector<Column> columns = columnsOf(chart);
    SheetBytes sheet;
    static constexpr char start[] = {0x09, 0x08, 0x08, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00};
    sheet.raw(start, sizeof start);
    // The counts include the title row and the index column: 100 points in 3 columns give 101 and
    // 4.
    for (const std::size_t word : {std::size_t(0x0200), std::size_t(10), std::size_t(0), points + 1, std::size_t(0),
                                   columns.size() + 1, std::size_t(0)})
        sheet.word(std::uint16_t(word));
    sheet.text(0, 0, ExportColumns::indexTitle());
    for (std::size_t c = 0; c < columns.size(); ++c)
        sheet.text(0, std::uint16_t(c + 1), titleOf(chart, columns[c]));
    const auto goOn = [&](std::size_t done) {
        // Without a progress callback the export is never cancelled.
        if (!progress || progress(qint64(done), qint64(points)))
            return true;
        reason = QStringLiteral("eksport przerwano");
        return false;
    };
    for (std::size_t at = 0; at < points; ++at) {
        if (!goOn(at))
            return false;
        const auto row = std::uint16_t(at + 1);
        // Column 0 holds the point's position, one less than its row.
        sheet.number(row, 0, double(at));
        for (std::size_t c = 0; c < columns.size(); ++c)
            pointCell(sheet, chart, columns[c], row, std::uint16_t(c + 1), at);
        // Checked after each whole row, so a flush never splits a row.
        if (sheet.full() && !sheet.flushTo(out, reason))
            return false;
    }
    static constexpr char end[] = {0x0A, 0x00, 0x00, 0x00};
    sheet.raw(end, sizeof end);
    // Asked once more at the end: a cancel while the last rows went out must not replace the file.
    return sheet.flushTo(out, reason) && goOn(points);
}

Outcome saveSpreadsheet(const ChartData &chart, const QString &path, const Progress &progress)
{
    return saveFile(path, [&](QIODevice &out, QString &reason) {
        // A false from allPointsRead, with its reason, fails the save just as a failed write does.
        return writeSpreadsheet(chart, out, reason, progress) && allPointsRead(chart, reason);
    });
}
