#pragma once

#include "ChartReadout.h"

#include <QObject>
#include <QPoint>
#include <array>
#include <optional>

class QCPItemStraightLine;
class QCPItemText;
class QCustomPlot;
class QEvent;
class QLabel;
class QTimer;

/// Reading the chart in place: the readings at the mouse, two cursors A and B with their
/// differences, and the statistics of the span between them or of what is in view.
///
/// A click places A, the next B, further clicks move the nearer one; a cursor is dragged with
/// the left button and removed by a click on it; Esc removes both. Cursors snap to points that
/// were taken, so what they show is a reading and not the drawn summary.
class ChartCursors : public QObject {
    Q_OBJECT

public:
    ChartCursors(QCustomPlot *plot, const ChartData &data, const ChartPaging &paging);

    /// The plot's mouse and key events; true when one was taken and the plot must not see it.
    bool handle(QEvent *event);
    /// The axes, the points or the shown series changed: the texts follow. Cursors snap to the
    /// series shown at the last refresh.
    void refresh(const ShownSeries &shown);
    void setFormat(const ReadoutFormat &format);
    void showStatistics(bool on);
    /// The points the cursors sat on went with a cleared chart.
    void removeAll();

    /// Where A and B sit, and the statistics box' text (empty while hidden), for the tests.
    std::optional<CursorPoint> cursor(int which) const { return cursors_[std::size_t(which)]; }
    QString readoutText() const;
    QString statisticsText() const;

private:
    enum { A, B };
    void place(int which, std::optional<CursorPoint> at);
    void clicked(const QPoint &pixel);
    /// The cursor whose line is within a few pixels of `pixel`.
    std::optional<int> cursorNear(const QPoint &pixel) const;
    std::optional<CursorPoint> snapped(const QPoint &pixel) const;
    void updateTexts();
    QString cursorsTable() const;
    QString statisticsTable() const;
    void placeBoxes();

    QCustomPlot *plot_;
    const ChartData &data_;
    const ChartPaging &paging_;
    ShownSeries shown_{};
    ReadoutFormat format_;
    std::array<std::optional<CursorPoint>, 2> cursors_;
    std::array<QCPItemStraightLine *, 2> lines_{};
    std::array<QCPItemText *, 2> marks_{};
    std::optional<CursorPoint> hover_;
    std::optional<int> dragging_;
    bool dragMoved_ = false;
    std::optional<QPoint> pressedAt_;
    QPoint clickAt_;
    QTimer *clickTimer_; // a click is a cursor only once it is not the first of a double click
    bool statisticsShown_ = false;
    QLabel *readout_;
    QLabel *statistics_;
};
