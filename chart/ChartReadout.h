#pragma once

#include "AxisNavigation.h"
#include "ChartData.h"
#include "ChartPaging.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

/// A point of the chart a cursor sits on: the time and the run of a point that was taken.
struct CursorPoint {
    double x = 0;
    ChartRun run = 0;
    bool operator==(const CursorPoint &) const = default;
};

/// The point of the shown series nearest to `x` among the points the page shows (on a tie the
/// earlier point, then the lower series): a cursor snaps to readings, never to the drawn summary.
std::optional<CursorPoint> snapToPoint(const ChartData &chart, const ShownSeries &shown, const ChartPaging &paging,
                                       double x);

/// The series' reading at the cursor: its point of the cursor's time and run; none where the
/// series has no point there (an inactive channel, a point of another run).
std::optional<double> valueAt(const PointSeries &series, const CursorPoint &at);

/// One shown series' readings within a span of time.
struct SeriesStatistics {
    int series = 0;
    std::size_t count = 0;
    double min = 0;
    double max = 0;
    double minX = 0; ///< time of the first smallest value
    double maxX = 0; ///< time of the first largest value
    double mean = 0;
    double standardDeviation = 0; ///< sample (n − 1)
    double peakToPeak() const { return max - min; }
};

/// Statistics of each shown series over its points on the page within `time` (ends included);
/// series without a point there are left out.
std::vector<SeriesStatistics> spanStatistics(const ChartData &chart, const ShownSeries &shown,
                                             const ChartPaging &paging, const AxisSpan &time);

/// How readings are written: the instrument's decimals for the angles, and the output lines'
/// heights and offsets (H1 F1 H2 F2) to tell an output's on from off.
struct ReadoutFormat {
    int decimals = 4;
    std::array<std::int32_t, 4> outputLines{};
};

/// A reading as the readout shows it: degrees for the sensors, "wł." or "wył." for the outputs
/// (their level where it is neither).
QString readingText(int series, double value, const ReadoutFormat &format);
/// A difference of two readings, or a statistic: degrees for the sensors, levels for the outputs.
QString differenceText(int series, double difference, const ReadoutFormat &format);
/// A time of the acquisition, in seconds to the millisecond.
QString secondsText(double x);
