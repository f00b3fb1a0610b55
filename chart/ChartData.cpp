/*
 * Holds the chart's five point series with their fixed styles, plus bookkeeping per run: gaps in
 * the instrument line, clock anchors that date x values, and operator notes. Gaps are kept twice:
 * as marked in gaps_, and as spans_ sorted by start, whose end stays infinite until addPoint sees
 * the run's first later point. openGaps_ counts the spans still open, so addPoint can skip the
 * scan in the common case. Runs are indexed by ChartRun and grown on demand by run(), so any run
 * index touched by a gap or an anchor becomes valid.
 */
#include "ChartData.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr QRgb Red = 0xFFFF0000;
constexpr QRgb Lime = 0xFF00FF00;
constexpr QRgb Aqua = 0xFF00FFFF;
constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Orange = 0xFFFF8000;
} // namespace

// All five series share the one archive, which may be null, so archive() can report series 0's.
// Styles are indexed like the series, and 3 and 4 are drawn as steps.
ChartData::ChartData(std::shared_ptr<PointArchive> archive)
    : series_{PointSeries(PointSeries::DefaultChunkCapacity, archive),
              PointSeries(PointSeries::DefaultChunkCapacity, archive),
              PointSeries(PointSeries::DefaultChunkCapacity, archive),
              PointSeries(PointSeries::DefaultChunkCapacity, archive),
              PointSeries(PointSeries::DefaultChunkCapacity, archive)},
      styles_{{
          {QStringLiteral("Czujnik 0"), Red, Red, false},
          {QStringLiteral("Czujnik 1"), Lime, Lime, false},
          {QStringLiteral("Czujnik 2"), Aqua, Aqua, false},
          {QStringLiteral("PK1"), White, White, true},
          // PK2 is drawn orange, yet its points are handed over white.
          {QStringLiteral("PK2"), Orange, White, true},
      }}
{
}

// runs_ is dropped whole, taking every anchor and open-gap flag with it; details_ is not touched,
// so the run details survive a clear.
void ChartData::clear()
{
    for (auto &series : series_)
        series.clear();
    gaps_.clear();
    spans_.clear();
    runs_.clear();
    notes_.clear();
    openGaps_ = 0;
}

// Grows runs_ so that `run` is a valid index: touching run 4 of an empty chart makes runCount() 5,
// with runs 0 to 3 left default.
ChartData::Run &ChartData::run(ChartRun run)
{
    if (run >= runs_.size())
        runs_.resize(std::size_t(run) + 1);
    return runs_[run];
}

void ChartData::addPoint(int i, ChartRun runIndex, double x, double y)
{
    series(i).add(x, y, runIndex);
    // Fast path: with no open gap anywhere, or none in this run, no span can close.
    if (openGaps_ == 0 || !run(runIndex).gapOpen)
        return;
    // Every open span of this run that starts at or before x ends here: with x = 12, an open span
    // from 10 becomes [10, 12]. Each span closed lowers openGaps_.
    for (GapSpan &span : spans_) {
        if (span.run == runIndex && std::isinf(span.to) && x >= span.from) {
            span.to = x;
            --openGaps_;
        }
    }
    run(runIndex).gapOpen = false;
}

void ChartData::addGap(const ChartGap &gap)
{
    gaps_.push_back(gap);
    // upper_bound inserts after spans of equal start, which keeps spans_ ascending by from, as the
    // lower_bound in gapBetween needs.
    const GapSpan span{gap.run, gap.at, std::numeric_limits<double>::infinity()};
    spans_.insert(std::upper_bound(spans_.begin(), spans_.end(), gap.at,
                                   [](double at, const GapSpan &s) { return at < s.from; }),
                  span);
    run(gap.run).gapOpen = true;
    ++openGaps_;
}

bool ChartData::gapBetween(double from, double to) const
{
    // Scans the spans that start in [from, to); one counts only when it has also closed by `to`.
    // With a span [10, 15], a line from 8 to 20 crosses it, a line from 8 to 12 does not, and a
    // span still open never counts.
    auto span = std::lower_bound(spans_.begin(), spans_.end(), from,
                                 [](const GapSpan &s, double at) { return s.from < at; });
    for (; span != spans_.end() && span->from < to; ++span)
        if (span->to <= to)
            return true;
    return false;
}

void ChartData::anchorClock(const ClockAnchor &anchor)
{
    std::vector<ClockAnchor> &anchors = run(anchor.run).anchors;
    anchors.insert(std::upper_bound(anchors.begin(), anchors.end(), anchor.x,
                                    [](double at, const ClockAnchor &a) { return at < a.x; }),
                   anchor);
}

std::optional<qint64> ChartData::utcAt(ChartRun runIndex, double x) const
{
    if (runIndex >= runs_.size())
        return std::nullopt;
    const std::vector<ClockAnchor> &anchors = runs_[runIndex].anchors;
    // The anchor in force is the last one with x at or below the query: an anchor at x = 100 with
    // utcMs = 5000, queried at x = 102.5, gives 5000 + 2500 = 7500 ms.
    const auto after =
        std::upper_bound(anchors.begin(), anchors.end(), x, [](double at, const ClockAnchor &a) { return at < a.x; });
    if (after == anchors.begin())
        return std::nullopt;
    const ClockAnchor &anchor = *(after - 1);
    return anchor.utcMs + qint64(std::llround((x - anchor.x) * 1000));
}

std::vector<ClockAnchor> ChartData::clockAnchors() const
{
    std::vector<ClockAnchor> all;
    for (const Run &r : runs_)
        all.insert(all.end(), r.anchors.begin(), r.anchors.end());
    return all;
}

std::size_t ChartData::longestSeries() const
{
    std::size_t longest = 0;
    for (const auto &series : series_)
        longest = std::max(longest, series.size());
    return longest;
}

// Stops at the first series that lost points; reason is left as it was when every point was read.
bool allPointsRead(const ChartData &chart, QString &reason)
{
    for (int i = 0; i < ChartData::SeriesCount; ++i) {
        if (chart.series(i).pointsLost()) {
            reason = QStringLiteral("części punktów wykresu nie udało się odczytać z pliku roboczego");
            return false;
        }
    }
    return true;
}
