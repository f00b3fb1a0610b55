/*
 * Writes a chart as CSV lines. writeCsv asks sharedTimes whether one time column can serve every
 * series and notesByRow which row each note goes on. It then writes the details lines, the titles
 * and one line per index up to the longest series. LineWriter builds each line in Windows-1250,
 * ends it with CR LF and writes it, keeping the device's error on a short write. The save
 * functions only choose the CsvFormat and hand the writing to saveFile, which also requires
 * allPointsRead to succeed.
 */
#include "CsvExport.h"

#include "ChartData.h"
#include "ExportColumns.h"
#include "IsoTime.h"
#include "LocalOffset.h"
#include "Windows1250.h"

#include <QIODevice>

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>

namespace {

// One line at a time: the pieces are appended to line_, which write sends and clears. local_ gives
// the UTC offset for each local time written.
class LineWriter {
public:
    explicit LineWriter(const CsvFormat &format) : format_(format) {}

    void number(double value)
    {
        char buffer[32];
        // The format writes the digits into the stack buffer. The returned view points into it, so
        // it is appended before the buffer goes out of scope.
        const std::string_view digits = format_.digits(buffer, value);
        line_.append(digits.data(), qsizetype(digits.size()));
    }
    /// Both times of a point; nothing for one that carries no date (from a journal of a program
    /// that kept none).
    void times(std::optional<qint64> utcMs)
    {
        if (utcMs)
            appendIsoUtc(line_, *utcMs);
        // The separator is written even without a date, so the UTC and local columns stay in place
        // with both fields empty.
        separator();
        if (utcMs)
            appendIsoWithOffset(line_, *utcMs, local_.secondsAt(*utcMs));
    }
    void separator() { line_.append(format_.separator); }
    void text(const QString &text) { line_ += toWindows1250(text); }

    bool write(QIODevice &out, QString &reason)
    {
        line_.append("\r\n");
        // A write shorter than the line counts as failure. The line is cleared either way.
        const bool written = out.write(line_) == line_.size();
        line_.clear();
        if (!written)
            reason = out.errorString();
        return written;
    }

private:
    CsvFormat format_;
    QByteArray line_;
    LocalOffset local_;
};

/// The first series with points when every series with points has them at the same times and
/// runs: its times serve them all. None otherwise.
std::optional<int> sharedTimes(const ChartData &chart)
{
    std::optional<int> first;
    // Series without points are skipped and the rest are compared with the first one that has
    // points. The first difference in size, time or run ends the search with none. When no series
    // has points, the result is also none, and the per-series layout is used.
    for (int i = 0; i < ChartData::SeriesCount; ++i) {
        const PointSeries &series = chart.series(i);
        if (series.empty())
            continue;
        if (!first) {
            first = i;
            continue;
        }
        const PointSeries &times = chart.series(*first);
        if (series.size() != times.size())
            return std::nullopt;
        for (std::size_t at = 0; at < series.size(); ++at)
            if (series.x(at) != times.x(at) || series.run(at) != times.run(at))
                return std::nullopt;
    }
    return first;
}

/// The notes by the row they go on: the first row at or after the note's time in the series whose
/// times the rows follow (the shared one, otherwise the longest), several on one row joined.
std::map<std::size_t, QString> notesByRow(const ChartData &chart, std::optional<int> shared)
{
    std::map<std::size_t, QString> rows;
    if (chart.notes().empty())
        return rows;
    // Without shared times the rows follow the longest series. Since only a strictly larger size
    // replaces it, equal lengths keep the lower index.
    int reference = shared.value_or(0);
    if (!shared)
        for (int i = 1; i < ChartData::SeriesCount; ++i)
            if (chart.series(i).size() > chart.series(reference).size())
                reference = i;
    const PointSeries &times = chart.series(reference);
    for (const ChartNote &note : chart.notes()) {
        const std::size_t row =
            times.empty() ? 0 : std::min(times.lowerBound(note.x), times.size() - 1);
        QString &text = rows[row];
        // Notes on one row are joined with " | ", in the order chart.notes() gives them.
        text += (text.isEmpty() ? QString() : QStringLiteral(" | ")) + note.text;
    }
    return rows;
}

/// A text field, quoted when it holds the separator or a quote.
QString csvField(const QString &text, char separator)
{
    if (!text.contains(QLatin1Char(separator)) && !text.contains(QLatin1Char('"')))
        return text;
    // Quotes inside are doubled: a"b becomes "a""b".
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QStringList titlesOf(const ChartData &chart, bool shared)
{
    // The shared layout has index, seconds, UTC and local time, then one value column per series.
    // The other layout has four columns per series: X, UTC, local and Y.
    QStringList titles{ExportColumns::indexTitle()};
    if (shared) {
        titles << QStringLiteral("czas [s]") << QStringLiteral("czas UTC") << QStringLiteral("czas lokalny");
        for (int i = 0; i < ChartData::SeriesCount; ++i)
            titles << chart.style(i).title;
        return titles;
    }
    for (int i = 0; i < ChartData::SeriesCount; ++i)
        titles << ExportColumns::xTitle(chart.style(i)) << ExportColumns::timeTitle(chart.style(i))
               << ExportColumns::localTimeTitle(chart.style(i)) << ExportColumns::yTitle(chart.style(i));
    return titles;
}

} // namespace

bool writeCsv(const ChartData &chart, QIODevice &out, QString &reason, const Progress &progress,
              const CsvFormat &format)
{
    const std::optional<int> shared = sharedTimes(chart);
    const std::map<std::size_t, QString> notes = notesByRow(chart, shared);
    QStringList titles = titlesOf(chart, shared.has_value());
    if (!notes.empty())
        titles << QStringLiteral("notatka");
    LineWriter line(format);
    // The run's details, when entered, head the file a line each, before the titles.
    for (const auto &[label, text] : chart.details().filled()) {
        // The label is written as it stands. Only the entered text is quoted when needed.
        line.text(label + QLatin1Char(format.separator) + csvField(text, format.separator));
        if (!line.write(out, reason))
            return false;
    }
    line.text(titles.join(QLatin1Char(format.separator)));
    if (!line.write(out, reason))
        return false;
    // One line per index up to the longest series. The index is the line's first field, and series
    // that have ended leave their fields empty.
    const std::size_t points = chart.longestSeries();
    for (std::size_t at = 0; at < points; ++at) {
        // Progress is asked at row 0 and then every 4096 rows. A false answer abandons the file
        // with a reason.
        if (progress && at % 4096 == 0 && !progress(qint64(at), qint64(points))) {
            reason = QStringLiteral("eksport przerwano");
            return false;
        }
        line.number(double(at));
        const auto time = [&](const PointSeries &series) {
            line.separator();
            line.number(series.x(at));
            line.separator();
            // utcAt can give no time, for example for a run without a date. times then leaves both
            // fields empty.
            line.times(chart.utcAt(series.run(at), series.x(at)));
        };
        if (shared)
            time(chart.series(*shared));
        for (int i = 0; i < ChartData::SeriesCount; ++i) {
            const PointSeries &series = chart.series(i);
            const bool has = at < series.size();
            if (!shared) {
                if (has) {
                    time(series);
                } else {
                    // Three separators stand in for the X, UTC and local fields that time would
                    // have written. The separator below then leaves the Y field empty too, so
                    // later columns keep their places.
                    for (int empty = 0; empty < 3; ++empty)
                        line.separator();
                }
            }
            line.separator();
            if (has)
                line.number(series.y(at));
        }
        if (!notes.empty()) {
            line.separator();
            // Rows without a note still get the separator, leaving an empty notes field.
            if (const auto note = notes.find(at); note != notes.end())
                line.text(csvField(note->second, format.separator));
        }
        if (!line.write(out, reason))
            return false;
    }
    return true;
}

namespace {
Outcome saveCsvAs(const ChartData &chart, const QString &path, const Progress &progress, const CsvFormat &format)
{
    return saveFile(path, [&](QIODevice &out, QString &reason) {
        // The check that all points were read runs after writing. Its failure fails the save like
        // a write error.
        return writeCsv(chart, out, reason, progress, format) && allPointsRead(chart, reason);
    });
}
} // namespace

Outcome saveCsv(const ChartData &chart, const QString &path, const Progress &progress)
{
    return saveCsvAs(chart, path, progress, CsvFormat::of(QLocale()));
}

Outcome saveOtherCsv(const ChartData &chart, const QString &path, const Progress &progress)
{
    // When the locale's own format is comma and point, the other one is semicolon and comma. For
    // any other locale it is comma and point.
    const bool localeTakesCommas = CsvFormat::of(QLocale()) == CsvFormat::commaAndPoint();
    return saveCsvAs(chart, path, progress,
                     localeTakesCommas ? CsvFormat::semicolonAndComma() : CsvFormat::commaAndPoint());
}

Outcome savePlainCsv(const ChartData &chart, const QString &path, const Progress &progress)
{
    return saveCsvAs(chart, path, progress, CsvFormat::commaAndPoint());
}
