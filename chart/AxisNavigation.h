#pragma once

#include "ChartData.h"

#include <optional>

/// A span of one axis, lower below upper.
struct AxisSpan {
    double lower = 0;
    double upper = 0;
    bool operator==(const AxisSpan &) const = default;
};

/// The span zoomed by `factor` (below 1 closer, above 1 farther) so that the value `at` stays
/// where it is on the screen.
AxisSpan zoomedAround(const AxisSpan &span, double at, double factor);

/// The span moved by `delta` in the axis' units.
AxisSpan movedBy(const AxisSpan &span, double delta);

/// The factor of one wheel notch (120 units): a notch away from the user zooms in by it.
double wheelFactor(int angleDelta);

/// The last `seconds` of the shown series, ending at their last point: the bottom axis while the
/// chart follows its data. Empty when no shown series has a point.
std::optional<AxisSpan> lastSeconds(const ChartData &chart, const ShownSeries &shown, double seconds);

/// The values of the shown series within the bottom axis' span, with a twentieth of their height
/// (or one degree, for a flat line) of room above and below: the left axis fitted to what is
/// seen. Read from the series' summaries, so a day's points cost a few lookups. Empty when no
/// shown point lies in the span.
std::optional<AxisSpan> fittedValues(const ChartData &chart, const ShownSeries &shown, const AxisSpan &time);
