/*
 * Span arithmetic for chart navigation: zooming about a fixed value, shifting, turning wheel
 * notches into zoom factors, and deriving the bottom axis from the newest shown point and the left
 * axis from the shown series' extremes within a time span.
 */
#include "AxisNavigation.h"

#include <algorithm>
#include <cmath>

AxisSpan zoomedAround(const AxisSpan &span, double at, double factor)
{
    // Both distances from `at` scale by the factor. For example, span 0–10 with at 2 and factor
    // 0.5 gives 1–6, and 2 stays at a fifth of the width.
    return {at - (at - span.lower) * factor, at + (span.upper - at) * factor};
}

AxisSpan movedBy(const AxisSpan &span, double delta)
{
    return {span.lower + delta, span.upper + delta};
}

double wheelFactor(int angleDelta)
{
    // Each 120 units multiplies by 0.85: +120 gives 0.85 (closer), while −240 gives about 1.38
    // (farther).
    return std::pow(0.85, double(angleDelta) / 120.0);
}

std::optional<AxisSpan> lastSeconds(const ChartData &chart, const ShownSeries &shown, double seconds)
{
    std::optional<double> last;
    for (int i = 0; i < ChartData::SeriesCount; ++i) {
        const PointSeries &series = chart.series(i);
        if (shown[std::size_t(i)] && !series.empty())
            last = std::max(last.value_or(series.x(series.size() - 1)), series.x(series.size() - 1));
    }
    if (!last)
        return std::nullopt;
    return AxisSpan{*last - seconds, *last};
}

std::optional<AxisSpan> fittedValues(const ChartData &chart, const ShownSeries &shown, const AxisSpan &time)
{
    std::optional<AxisSpan> values;
    for (int i = 0; i < ChartData::SeriesCount; ++i) {
        const PointSeries &series = chart.series(i);
        if (!shown[std::size_t(i)])
            continue;
        const std::size_t from = series.lowerBound(time.lower), to = series.upperBound(time.upper);
        if (from >= to)
            continue;
        const PointSeries::Extremes found = series.minMax(from, to);
        const double low = found.min.y, high = found.max.y;
        values = values ? AxisSpan{std::min(values->lower, low), std::max(values->upper, high)} : AxisSpan{low, high};
    }
    if (!values)
        return std::nullopt;
    // Room is a twentieth of the height: values 10–30 give 9–31. A flat line gets one unit each
    // way.
    const double room = values->upper > values->lower ? (values->upper - values->lower) / 20 : 1.0;
    return AxisSpan{values->lower - room, values->upper + room};
}
