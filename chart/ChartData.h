#pragma once

#include "PointSeries.h"

#include <QRgb>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

/// How a series is titled and drawn, and the colour every one of its points carries.
struct SeriesStyle {
    QString title;
    QRgb lineColour;
    QRgb pointColour;
    bool steps; ///< level held up to the next point's x, then a vertical step
};

/// From x on, the chart's time runs with the clock that read `utcMs` at x.
struct ClockAnchor {
    double x = 0;
    qint64 utcMs = 0;
    bool operator==(const ClockAnchor &) const = default;
};

/// The five lines of the chart, addressed by index: 0..2 the sensors, 3 PK1, 4 PK2.
class ChartData {
public:
    static constexpr int SeriesCount = 5;

    ChartData();

    PointSeries &series(int i) { return series_[std::size_t(i)]; }
    const PointSeries &series(int i) const { return series_[std::size_t(i)]; }
    const SeriesStyle &style(int i) const { return styles_[std::size_t(i)]; }

    /// Empties the series 0, 1, 2, 3 and 4, in this order, and forgets the gaps.
    void clear();

    /// The line was lost at acquisition time `at`: no line is drawn across it, from the last
    /// point before to the first after.
    void addGap(double at);
    /// The gaps' times in ascending order.
    const std::vector<double> &gaps() const { return gaps_; }
    /// Whether a line from x `from` to x `to` (from <= to) would cross a gap.
    bool gapBetween(double from, double to) const;

    /// Dates x values from `x` on: the acquisition time and the clock part only where the run
    /// was paused, restarted or the line lost, so a few anchors date a day's points.
    void anchorClock(double x, qint64 utcMs);
    /// The clock's time at x, from the anchor at or before it; none before the first.
    std::optional<qint64> utcAt(double x) const;
    const std::vector<ClockAnchor> &clockAnchors() const { return anchors_; }

    /// The largest point count of all series.
    std::size_t longestSeries() const;

private:
    std::vector<ClockAnchor>::const_iterator firstAnchorAfter(double x) const;

    std::array<PointSeries, SeriesCount> series_;
    std::array<SeriesStyle, SeriesCount> styles_;
    std::vector<double> gaps_;
    std::vector<ClockAnchor> anchors_; // ascending x
};

/// Which series the legend shows.
using ShownSeries = std::array<bool, ChartData::SeriesCount>;
