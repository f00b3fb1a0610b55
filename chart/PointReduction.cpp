#include "PointReduction.h"

#include "PointSeries.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {
// Points are kept per half pixel: with whole pixels a wide pen's edges at the column
// borders come out a pixel different in about one column in a hundred.
constexpr int BinsPerColumn = 2;

// Pixel column of x, everything left of the view in column −1 and everything right in column `columns`.
class ColumnOf {
public:
    ColumnOf(double xMin, double xMax, int columns) : xMin_(xMin), scale_(columns / (xMax - xMin)), columns_(columns)
    {
        // A view without width puts everything in one column.
        if (!std::isfinite(scale_) || scale_ <= 0)
            scale_ = 0;
    }

    long operator()(double x) const
    {
        const double t = (x - xMin_) * scale_;
        if (t < 0)
            return -1;
        if (t >= columns_)
            return columns_;
        return long(t);
    }

private:
    double xMin_;
    double scale_;
    int columns_;
};
} // namespace

void reducePoints(const PointSeries &series, std::size_t from, std::size_t to, double xMin, double xMax, int columns,
                  std::vector<PlotPoint> &out, LastBin *last)
{
    const ColumnOf columnOf(xMin, xMax, columns * BinsPerColumn);
    std::size_t first = from;
    while (first < to) {
        const long column = columnOf(series.x(first));
        // End of the column: the column of x never decreases along the series, so the first point
        // of a later column is found by the series' own search, which reads one frame at most.
        const std::size_t end = std::min(to, series.partitionPoint([&](double x) { return columnOf(x) > column; }));
        if (last)
            *last = {first, out.size()};
        // The first, lowest, highest and last, in x order; the extremes as the summaries found them.
        std::array<PointSeries::Extreme, 4> picked;
        std::size_t count = 0;
        const auto pick = [&](const PointSeries::Extreme &point) {
            if (count == 0 || picked[count - 1].at != point.at)
                picked[count++] = point;
        };
        pick({first, series.x(first), series.y(first)});
        if (end - first > 2) {
            const PointSeries::Extremes extremes = series.minMax(first, end);
            const bool minFirst = extremes.min.at <= extremes.max.at;
            pick(minFirst ? extremes.min : extremes.max);
            pick(minFirst ? extremes.max : extremes.min);
        }
        pick({end - 1, series.x(end - 1), series.y(end - 1)});
        for (std::size_t i = 0; i < count; ++i)
            out.push_back({picked[i].x, picked[i].y});
        first = end;
    }
}

double roundedSpan(double span)
{
    if (!(span > 0) || !std::isfinite(span))
        return span;
    const double step = std::exp2(std::floor(std::log2(span / 256)));
    return std::ceil(span / step) * step;
}
