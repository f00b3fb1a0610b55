#pragma once

#include "AxisNavigation.h"
#include "ChartData.h"
#include "ChartPaging.h"

#include <QObject>
#include <QRect>
#include <memory>
#include <optional>
#include <qcustomplot.h>
#include <vector>

class ChartCursors;
class ChartNotes;
class QLabel;
class SeriesPicture;
struct PlotPoint;
class QTimer;
class QToolButton;

/// Draws the chart data on the plot: the five lines with their looks, the legend whose
/// check boxes show and hide them, the zoom and the page indicator. Only what a pixel column
/// can show is drawn, and a frame that only adds points draws only their columns, so a day's
/// run draws as fast as a minute's.
///
/// The zoom: a rectangle dragged with the left button, the wheel for the time axis around the
/// mouse (with Shift for the value axis), a drag with the middle or right button to move. The
/// time axis otherwise shows all points, the page, or the last seconds while following; the
/// value axis 0..360, or the values in view while fitting. A left click places a cursor, one
/// with Ctrl asks for a note there.
class ChartPlot : public QObject {
    Q_OBJECT

public:
    ChartPlot(QCustomPlot *plot, const ChartData &data, ChartPaging &paging);
    ~ChartPlot() override;

    /// The series the legend shows.
    ShownSeries shown() const;
    /// Redraws from the data, the current page and the zoom: only what changed, when the points
    /// only grew at their end under the same axes.
    void redraw();
    /// The points series `series` is drawn from, as of the last redraw while shown.
    const std::vector<PlotPoint> &drawnPoints(int series) const;
    /// Undoes any zoom: the bottom axis follows the data (or the page), the left one is 0..360
    /// or fitted.
    void fullView();
    bool zoomed() const { return timeZoomed_ || valuesZoomed_; }
    /// While set, the bottom axis shows the last `seconds` of the data, moving with it.
    void follow(std::optional<double> seconds);
    /// Moves the time axis, as wide as it is, to have x in its middle.
    void centreOn(double x);
    /// While on, the left axis fits the values in view at every redraw.
    void fitValues(bool on);
    /// The readings at the mouse, the cursors A and B and the statistics box.
    ChartCursors &cursors() { return *cursors_; }

signals:
    void doubleClicked();
    /// Ctrl and a left click at acquisition time x.
    void noteRequested(double x);
    /// The user zoomed the value axis by hand: fitting it ended.
    void valueFitEnded();
    /// The legend showed or hid a series: the page count may change.
    void shownChanged();
    void previousPageClicked();
    void nextPageClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setUpLooks();
    void setUpLegend();
    /// Shows or hides the line whose legend entry is at `pos`; false when none is there.
    bool toggleLegendEntryAt(const QPoint &pos);
    void zoomTo(const QRect &pixels);
    /// Wheel and middle or right drag; true when the event was taken.
    bool navigate(QEvent *event);
    void zoomValuesByHand();
    void animationStep();
    void placeIndicator();
    void layOut();
    /// The bottom axis as the zoom, the page or the data's span decide it.
    QCPRange bottomAxisRange(const ShownSeries &visible) const;
    double leftAxisTop() const;
    /// The left axis when the user has not zoomed it.
    QCPRange leftAxisRange(const ShownSeries &visible, const QCPRange &time) const;

    QCustomPlot *plot;
    SeriesPicture *picture;
    std::unique_ptr<ChartNotes> notes_;
    ChartCursors *cursors_;
    const ChartData &data;
    ChartPaging &paging;
    bool timeZoomed_ = false;
    bool valuesZoomed_ = false;
    std::optional<double> followSeconds_;
    bool fittingValues_ = false;
    std::optional<QPoint> panFrom_;
    QRect laidOutFor_;
    struct Range {
        double xMin, xMax, yMin, yMax;
    };
    Range zoomFrom{}, zoomTarget{};
    int zoomStep = 0;
    QTimer *zoomTimer;
    QLabel *pageText;
    QToolButton *pageLeft;
    QToolButton *pageRight;
};
