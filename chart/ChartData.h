#pragma once

#include "PointSeries.h"
#include "RunDetails.h"

#include <QRgb>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

/// How a series is titled and drawn, and the colour every one of its points carries.
struct SeriesStyle {
    QString title;
    QRgb lineColour;
    QRgb pointColour;
    bool steps; ///< level held up to the next point's x, then a vertical step
};

/// Each start of the acquisition time (START, the record button, a run taken up) begins a run of
/// the chart; a chart kept across a restart holds the points of several runs among each other.
using ChartRun = std::uint16_t;

/// From x on, the time of the run's points runs with the clock that read `utcMs` at x.
struct ClockAnchor {
    ChartRun run = 0;
    double x = 0;
    qint64 utcMs = 0;
    bool operator==(const ClockAnchor &) const = default;
};

/// The line to the instrument was lost at acquisition time `at` of the run.
struct ChartGap {
    ChartRun run = 0;
    double at = 0;
    bool operator==(const ChartGap &) const = default;
};

/// A short text the operator put at a moment of the run.
struct ChartNote {
    ChartRun run = 0;
    double x = 0;
    QString text;
    bool operator==(const ChartNote &) const = default;
};

/// The five lines of the chart, addressed by index: 0..2 the sensors, 3 PK1, 4 PK2.
class ChartData {
public:
    static constexpr int SeriesCount = 5;

    ChartData() : ChartData(nullptr) {}
    /// Each line puts its full chunks of points in `archive`, when one is given.
    explicit ChartData(std::shared_ptr<PointArchive> archive);
    const std::shared_ptr<PointArchive> &archive() const { return series_[0].archive(); }

    PointSeries &series(int i) { return series_[std::size_t(i)]; }
    const PointSeries &series(int i) const { return series_[std::size_t(i)]; }
    const SeriesStyle &style(int i) const { return styles_[std::size_t(i)]; }

    /// The last run a chart tells apart; later ones count as this one.
    static constexpr ChartRun LastRun = 0xFFFF;

    /// Empties the series 0, 1, 2, 3 and 4, in this order, and forgets the gaps, anchors and notes.
    void clear();

    /// Adds the point (x, y) of `run` to series `i`; the first point of a run after its gap
    /// closes the gap.
    void addPoint(int i, ChartRun run, double x, double y);

    /// The line was lost: no line is drawn from the run's last point before the gap to its
    /// first after, unless points of another run lie between them.
    void addGap(const ChartGap &gap);
    /// The gaps as they were marked.
    const std::vector<ChartGap> &gaps() const { return gaps_; }
    /// Whether a line from x `from` to x `to` (from <= to) would cross a gap whole.
    bool gapBetween(double from, double to) const;

    /// Dates the run's x values from the anchor's x on: the acquisition time and the clock part
    /// only where the run was paused or the line lost, so a few anchors date a day's points.
    void anchorClock(const ClockAnchor &anchor);
    /// The clock's time at x of the run, from the run's anchor at or before it; none before the first.
    std::optional<qint64> utcAt(ChartRun run, double x) const;
    /// Every anchor, run by run, each run's in ascending x.
    std::vector<ClockAnchor> clockAnchors() const;
    /// The runs the chart has anchors or gaps for.
    std::size_t runCount() const { return runs_.size(); }

    /// Who measured what, for the files the chart is exported to; kept by clear().
    void setDetails(const RunDetails &details) { details_ = details; }
    const RunDetails &details() const { return details_; }

    void addNote(const ChartNote &note) { notes_.push_back(note); }
    /// The notes in the order they were put.
    const std::vector<ChartNote> &notes() const { return notes_; }

    /// The largest point count of all series.
    std::size_t longestSeries() const;

private:
    struct GapSpan {
        ChartRun run;
        double from;
        double to; ///< the run's first x after the gap; infinite while none came
    };
    struct Run {
        std::vector<ClockAnchor> anchors; // ascending x
        bool gapOpen = false;
    };
    Run &run(ChartRun run);

    std::array<PointSeries, SeriesCount> series_;
    std::array<SeriesStyle, SeriesCount> styles_;
    std::vector<ChartGap> gaps_;
    std::vector<GapSpan> spans_; // ascending from
    std::vector<Run> runs_;
    std::vector<ChartNote> notes_;
    RunDetails details_;
    std::size_t openGaps_ = 0;
};

/// False, with the reason, when some of the chart's points put away could not be read back while
/// a file was written from it: the file would hold wrong points, and the previous one must stay.
bool allPointsRead(const ChartData &chart, QString &reason);

/// Which series the legend shows.
using ShownSeries = std::array<bool, ChartData::SeriesCount>;
