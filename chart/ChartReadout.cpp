/*
 * Turns the chart's points into what the cursors and the statistics box read. snapToPoint finds
 * the reading nearest a time, valueAt reads each series at that reading by its time and run, and
 * spanStatistics summarises the shown series between two times. Every search is limited to the
 * current page's slice of each series. The text functions write readings: sensors in degrees with
 * the instrument's decimals, outputs as words where a value equals one of the line's two levels.
 */
#include "ChartReadout.h"

#include "SamplePoints.h"

#include <cmath>

namespace {

// Series from this index up are outputs. readingText takes their height and offset pair at (series
// − 3) × 2, so series 3 reads H1 F1 and series 4 reads H2 F2.
constexpr int FirstOutput = 3;

/// The positions of `series` the page shows within [lower, upper].
PageSlice shownPositions(const PointSeries &series, const ChartPaging &paging, double lower, double upper)
{
    const PageSlice page = paging.slice(series.size());
    // The page's slice narrowed to the points within the bounds. When the bounds lie outside the
    // page, from can pass to: page 100..200 and bounds starting at 250 give from 250 and to 200,
    // which the max below turns into the empty {250, 250}.
    const std::size_t from = std::max(page.from, series.lowerBound(lower));
    const std::size_t to = std::min(page.to, series.upperBound(upper));
    return {from, std::max(from, to)};
}

} // namespace

std::optional<CursorPoint> snapToPoint(const ChartData &chart, const ShownSeries &shown, const ChartPaging &paging,
                                       double x)
{
    std::optional<CursorPoint> nearest;
    // Read only once nearest is set, so its starting 0 never wins a comparison.
    double distance = 0;
    const auto consider = [&](const PointSeries &series, std::size_t at) {
        const double d = std::abs(series.x(at) - x);
        // An equal distance keeps the earlier time. A point of the same time in a later series
        // fails both tests, so the lower series stays.
        if (!nearest || d < distance || (d == distance && series.x(at) < nearest->x)) {
            nearest = CursorPoint{series.x(at), series.run(at)};
            distance = d;
        }
    };
    for (int i = 0; i < ChartData::SeriesCount; ++i) {
        const PointSeries &series = chart.series(i);
        if (!shown[std::size_t(i)])
            continue;
        const PageSlice page = paging.slice(series.size());
        if (page.from >= page.to)
            continue;
        // lowerBound gives the first point at or after x, kept within the page. That point and the
        // one before it are the only candidates: with points at 5.0 and 5.5 and x = 5.2, at is
        // 5.5's index and at − 1 is 5.0's, which wins at 0.2.
        const std::size_t at = std::clamp(series.lowerBound(x), page.from, page.to);
        if (at < page.to)
            consider(series, at);
        if (at > page.from)
            consider(series, at - 1);
    }
    return nearest;
}

std::optional<double> valueAt(const PointSeries &series, const CursorPoint &at)
{
    // Points of several runs can share one time, so every point at exactly at.x is checked for the
    // cursor's run.
    for (std::size_t i = series.lowerBound(at.x); i < series.size() && series.x(i) == at.x; ++i)
        if (series.run(i) == at.run)
            return series.y(i);
    return std::nullopt;
}

std::vector<SeriesStatistics> spanStatistics(const ChartData &chart, const ShownSeries &shown,
                                             const ChartPaging &paging, const AxisSpan &time)
{
    std::vector<SeriesStatistics> all;
    for (int i = 0; i < ChartData::SeriesCount; ++i) {
        const PointSeries &series = chart.series(i);
        if (!shown[std::size_t(i)])
            continue;
        const PageSlice positions = shownPositions(series, paging, time.lower, time.upper);
        const ValueSpread spread = series.spread(positions.from, positions.to);
        if (spread.count == 0)
            continue;
        // The spread's positions of the extremes become times here.
        all.push_back({i, spread.count, spread.min, spread.max, series.x(spread.minAt), series.x(spread.maxAt),
                       spread.mean, spread.standardDeviation()});
    }
    return all;
}

QString readingText(int series, double value, const ReadoutFormat &format)
{
    if (series >= FirstOutput) {
        const std::size_t line = std::size_t(series - FirstOutput) * 2;
        const std::int32_t height = format.outputLines[line], offset = format.outputLines[line + 1];
        // A height of 0 turns the words off, and the value is written as a number. A value matches
        // only when it equals the level outputLineLevel gives for state 1 (on) or state 0 (off).
        if (height != 0 && value == double(outputLineLevel(height, 1, offset)))
            return QStringLiteral("wł.");
        if (height != 0 && value == double(outputLineLevel(height, 0, offset)))
            return QStringLiteral("wył.");
        return QString::number(value, 'g', 10);
    }
    // Decimals outside 0..6 are clamped, so a format with 9 writes 6.
    return QString::number(value, 'f', std::clamp(format.decimals, 0, 6)) + QStringLiteral("°");
}

QString differenceText(int series, double difference, const ReadoutFormat &format)
{
    if (series >= FirstOutput)
        return QString::number(difference, 'g', 6);
    return QString::number(difference, 'f', std::clamp(format.decimals, 0, 6)) + QStringLiteral("°");
}

QString secondsText(double x)
{
    return QString::number(x, 'f', 3) + QStringLiteral(" s");
}
