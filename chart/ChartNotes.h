#pragma once

#include "ChartData.h"

#include <vector>

class QCPItemStraightLine;
class QCPItemText;
class QCustomPlot;

/// The run's notes drawn on the chart: a dotted line at each note's time with its text at the
/// top, also in the exported pictures. Notes are few: each has its two plot items.
class ChartNotes {
public:
    ChartNotes(QCustomPlot *plot, const ChartData &data);

    /// Follows the chart's notes: new ones are drawn, and all again once they were replaced.
    void refresh();

private:
    void add(const ChartNote &note);
    void removeAll();

    QCustomPlot *plot_;
    const ChartData &data_;
    std::vector<ChartNote> drawn_;
    std::vector<QCPItemStraightLine *> lines_;
    std::vector<QCPItemText *> texts_;
};
