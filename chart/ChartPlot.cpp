/*
 * Drives a QCustomPlot that shows the chart data. It sets the axis ranges, places the paging
 * indicator, and handles zoom, pan, legend toggles and note requests. The graphs added to the plot
 * hold no points and serve only the legend; the lines come from SeriesPicture, which redraw feeds
 * with each series' page slice, the time range and the pixel width. The time range is resolved in
 * this order: the user's zoom (timeZoomed_), then following, then the page, then the whole data
 * span. The value range is the user's zoom (valuesZoomed_), else a fit, else 0 up to leftAxisTop.
 * An event filter on the plot sees each event before the plot does and passes anything it does not
 * consume to the cursors.
 */
#include "ChartPlot.h"

#include "ChartCursors.h"
#include "ChartNotes.h"
#include "CheckableLegendItem.h"
#include "PointReduction.h"
#include "SeriesPicture.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <qcustomplot.h>

namespace {

constexpr int kZoomSteps = 50;
constexpr int kSmallestZoomDrag = 9;
constexpr int kLeftAxisMarginPixels = 10;

/// One minor tick between two labels.
class OneSubTickTicker : public QCPAxisTicker {
protected:
    // Every gap between two labels gets exactly one minor tick, whatever the tick step.
    int getSubTickCount(double) override { return 1; }
};

} // namespace

ChartPlot::ChartPlot(QCustomPlot *plot, const ChartData &data, ChartPaging &paging)
    : QObject(plot), plot(plot), data(data), paging(paging), zoomTimer(new QTimer(this)), pageText(new QLabel(plot)),
      pageLeft(new QToolButton(plot)), pageRight(new QToolButton(plot))
{
    setUpLooks();
    picture = new SeriesPicture(plot, data);
    notes_ = std::make_unique<ChartNotes>(plot, data); // before the cursors: drawn under them
    cursors_ = new ChartCursors(plot, data, paging);
    setUpLegend();
    // With srmCustom the plot only draws the rectangle and emits accepted. zoomTo then zooms,
    // animated.
    plot->setSelectionRectMode(QCP::srmCustom);
    plot->selectionRect()->setPen(QPen(QColor(128, 128, 255)));
    // Translucent, so that the data under it stays visible while the rectangle is drawn.
    plot->selectionRect()->setBrush(QColor(128, 0, 255, 60));
    connect(plot->selectionRect(), &QCPSelectionRect::accepted, this, [this](const QRect &rect) { zoomTo(rect); });
    connect(plot, &QCustomPlot::mouseDoubleClick, this, &ChartPlot::doubleClicked);
    // 8 ms per step over kZoomSteps = 50 steps gives an animation of about 400 ms.
    zoomTimer->setInterval(8);
    connect(zoomTimer, &QTimer::timeout, this, &ChartPlot::animationStep);

    pageText->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    pageText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pageLeft->setArrowType(Qt::LeftArrow);
    pageRight->setArrowType(Qt::RightArrow);
    pageLeft->setObjectName(QStringLiteral("ChartTool1Left"));
    pageRight->setObjectName(QStringLiteral("ChartTool1Right"));
    pageText->setObjectName(QStringLiteral("ChartTool1"));
    connect(pageLeft, &QToolButton::clicked, this, &ChartPlot::previousPageClicked);
    connect(pageRight, &QToolButton::clicked, this, &ChartPlot::nextPageClicked);
    // The filter runs before the plot's own handlers, so navigation, legend clicks and notes can
    // consume events first.
    plot->installEventFilter(this);
}

ChartPlot::~ChartPlot() = default;

void ChartPlot::setUpLooks()
{
    QLinearGradient background(0, 0, 0, 1);
    background.setCoordinateMode(QGradient::ObjectBoundingMode);
    background.setColorAt(0, Qt::black);
    background.setColorAt(0.59, QColor(0, 0, 64)); // the halfway colour at 59 %
    background.setColorAt(1, QColor(0, 0, 128));
    plot->setBackground(QBrush(background));
    plot->setPlottingHint(QCP::phFastPolylines, true);
    plot->setNotAntialiasedElements(QCP::aeAll);
    plot->xAxis->setLabel(QStringLiteral("czas [s]"));
    plot->yAxis->setLabel(QStringLiteral("kąt [ °]"));
    plot->yAxis->setTicker(QSharedPointer<OneSubTickTicker>::create());
    plot->xAxis->setTicker(QSharedPointer<OneSubTickTicker>::create());
    for (QCPAxis *axis : {plot->xAxis, plot->yAxis}) {
        axis->setBasePen(QPen(Qt::white));
        axis->setTickPen(QPen(Qt::white));
        axis->setSubTickPen(QPen(Qt::white));
        axis->setTickLabelColor(Qt::white);
        axis->setLabelColor(Qt::white);
        axis->grid()->setPen(QPen(QColor(192, 192, 192), 0, Qt::SolidLine));
        axis->grid()->setSubGridVisible(true);
        axis->grid()->setSubGridPen(QPen(QColor(128, 128, 128), 0, Qt::DotLine));
    }
    // The graphs hold no points: they give the legend its entries and their check boxes. The
    // lines are drawn by the series picture.
    for (int i = 0; i < ChartData::SeriesCount; ++i) {
        const SeriesStyle &style = data.style(i);
        QCPGraph *graph = plot->addGraph();
        graph->setName(style.title);
        // The pen's colour and width are what the legend icon shows for the series.
        graph->setPen(QPen(QColor(style.lineColour), 2));
    }
}

void ChartPlot::setUpLegend()
{
    QCPLegend *legend = plot->legend;
    legend->clearItems();
    legend->setVisible(true);
    legend->setBrush(Qt::NoBrush);
    legend->setBorderPen(Qt::NoPen);
    legend->setIconSize(10, 10);
    for (int i = 0; i < ChartData::SeriesCount; ++i) {
        auto *item = new CheckableLegendItem(legend, plot->graph(i));
        item->setTextColor(QColor(data.style(i).lineColour));
        legend->addItem(item);
    }
    // 5 % from the top, at the right.
    plot->axisRect()->insetLayout()->setInsetPlacement(0, QCPLayoutInset::ipFree);
    // Fractions of the axis rect: from 82 % to 99 % across, and from 5 % to 35 % down.
    plot->axisRect()->insetLayout()->setInsetRect(0, QRectF(0.82, 0.05, 0.17, 0.3));
}

bool ChartPlot::toggleLegendEntryAt(const QPoint &pos)
{
    // The plot reports no legend clicks while a press starts the zoom rectangle, so the
    // press on an entry is taken here, before the plot sees it.
    QCPLegend *legend = plot->legend;
    // Only entries that are really visible, and whose rectangle holds the press, toggle their
    // graph.
    for (int i = 0; i < legend->itemCount(); ++i) {
        auto *entry = qobject_cast<QCPPlottableLegendItem *>(legend->item(i));
        if (entry && entry->realVisibility() && entry->rect().contains(pos)) {
            entry->plottable()->setVisible(!entry->plottable()->visible());
            // The page listens to this and selects its page again, since the paging depends on the
            // shown series.
            emit shownChanged();
            return true;
        }
    }
    return false;
}

ShownSeries ChartPlot::shown() const
{
    ShownSeries shown{};
    for (int i = 0; i < ChartData::SeriesCount; ++i)
        shown[size_t(i)] = plot->graph(i)->visible();
    return shown;
}

double ChartPlot::leftAxisTop() const
{
    // The top is set so that 360 falls kLeftAxisMarginPixels below it. A 310 px rect gives 360 ×
    // 310 / 300 = 372. The max keeps the divisor at least 1: a 5 px rect counts as 11, giving
    // 3960.
    const int height = std::max(kLeftAxisMarginPixels + 1, plot->axisRect()->height());
    return 360.0 * height / (height - kLeftAxisMarginPixels);
}

void ChartPlot::layOut()
{
    // The plot places its axis rect as it paints. Placed now, for the size and the labels of
    // the new range, the lines are reduced and painted once, for the rect they are shown in.
    laidOutFor_ = plot->viewport();
    // The three phases are run in the order the plot runs them itself when it replots.
    for (const auto phase : {QCPLayoutElement::upPreparation, QCPLayoutElement::upMargins, QCPLayoutElement::upLayout})
        plot->plotLayout()->update(phase);
}

QCPRange ChartPlot::bottomAxisRange(const ShownSeries &visible) const
{
    // A time zoom by hand wins over following, and following wins over paging. Each later case is
    // used only when the earlier one yields no range.
    if (timeZoomed_)
        return plot->xAxis->range();
    if (followSeconds_)
        if (const auto last = lastSeconds(data, visible, *followSeconds_))
            return {last->lower, last->upper};
    if (const auto page = paging.axisRange(data, visible))
        return {page->min, page->max};
    double xMin = 0;
    double xMax = 0;
    bool any = false;
    for (int i = 0; i < ChartData::SeriesCount; ++i) {
        const PointSeries &s = data.series(i);
        if (!visible[size_t(i)] || s.empty())
            continue;
        xMin = any ? std::min(xMin, s.x(0)) : s.x(0);
        xMax = any ? std::max(xMax, s.x(s.size() - 1)) : s.x(s.size() - 1);
        any = true;
    }
    // Visible series from 2 to 9.3 give 2 to 2 + roundedSpan(7.3). A single point, or no visible
    // data at all, gives a width of 1.
    return {xMin, xMax > xMin ? xMin + roundedSpan(xMax - xMin) : xMin + 1};
}

QCPRange ChartPlot::leftAxisRange(const ShownSeries &visible, const QCPRange &time) const
{
    // Falls back to the fixed range when there is nothing to fit in the time range.
    if (fittingValues_)
        if (const auto values = fittedValues(data, visible, {time.lower, time.upper}))
            return {values->lower, values->upper};
    return {0, leftAxisTop()};
}

void ChartPlot::redraw()
{
    const ShownSeries visible = shown();
    const QCPRange x = bottomAxisRange(visible);
    const QCPRange yBefore = plot->yAxis->range();
    // Compared before setting, so that a change of either axis later forces a whole replot.
    bool axesMoved = plot->xAxis->range() != x;
    plot->xAxis->setRange(x);
    if (!valuesZoomed_)
        plot->yAxis->setRange(leftAxisRange(visible, x));
    pageText->setText(paging.indicatorText(data, visible));
    // Painting a chart nobody sees costs the recording a share of its time; it is painted
    // when shown.
    if (plot->isVisible() && (axesMoved || plot->yAxis->range() != yBefore || plot->viewport() != laidOutFor_)) {
        layOut();
        if (!valuesZoomed_) // the top keeps its margin over the height just laid out
            plot->yAxis->setRange(leftAxisRange(visible, x));
    }
    // Also counts a value range changed by the layout pass.
    axesMoved = axesMoved || plot->yAxis->range() != yBefore;
    // Placed even while hidden, so the indicator sits right when the plot is shown.
    placeIndicator();
    if (!plot->isVisible())
        return;
    cursors_->refresh(visible);
    notes_->refresh();
    // At least one column, so a zero-width rect still gives the picture a valid width.
    const int columns = std::max(1, plot->axisRect()->width());
    std::array<SeriesView, ChartData::SeriesCount> views;
    for (int i = 0; i < ChartData::SeriesCount; ++i) {
        const PageSlice slice = paging.slice(data.series(i).size());
        views[std::size_t(i)] = {slice.from, slice.to, x.lower, x.upper, columns};
    }
    const SeriesPicture::Change change = picture->update(views, visible);
    // Axes moved or a wholly changed picture need a full replot. When only columns changed, the
    // picture's layer alone is replotted; otherwise nothing is.
    if (axesMoved || change == SeriesPicture::Change::Whole)
        plot->replot(QCustomPlot::rpQueuedReplot);
    else if (change == SeriesPicture::Change::Columns)
        picture->layer()->replot();
}

const std::vector<PlotPoint> &ChartPlot::drawnPoints(int series) const
{
    return picture->points(series);
}

void ChartPlot::fullView()
{
    // Stopped first, or the next animation step would overwrite the full view.
    zoomTimer->stop();
    timeZoomed_ = valuesZoomed_ = false;
    redraw();
}

void ChartPlot::follow(std::optional<double> seconds)
{
    followSeconds_ = seconds;
    // Dropping the time zoom lets the followed window take effect at once.
    timeZoomed_ = false;
    redraw();
}

void ChartPlot::fitValues(bool on)
{
    fittingValues_ = on;
    // Turning fitting on discards a value zoom by hand; turning it off keeps the current ranges.
    if (on)
        valuesZoomed_ = false;
    redraw();
}

void ChartPlot::zoomValuesByHand()
{
    valuesZoomed_ = true;
    // A value zoom by hand ends fitting and reports it, so the page can uncheck its box.
    if (fittingValues_) {
        fittingValues_ = false;
        emit valueFitEnded();
    }
}

bool ChartPlot::navigate(QEvent *event)
{
    // Asks the plot nothing for other events: some come while it is being destroyed.
    const auto inArea = [this](const QPointF &at) { return plot->axisRect()->rect().contains(at.toPoint()); };
    const auto span = [](const QCPAxis *axis) { return AxisSpan{axis->range().lower, axis->range().upper}; };
    const auto set = [](QCPAxis *axis, const AxisSpan &to) { axis->setRange(to.lower, to.upper); };
    switch (event->type()) {
    case QEvent::Wheel: {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const QPointF at = wheel->position();
        // Horizontal-only wheel turns and turns outside the axis rect go on to the plot.
        if (wheel->angleDelta().y() == 0 || !inArea(at))
            return false;
        zoomTimer->stop();
        const double factor = wheelFactor(wheel->angleDelta().y());
        // Shift zooms the values, otherwise the time. The coordinate under the pointer is the
        // centre that stays in place.
        if (wheel->modifiers() & Qt::ShiftModifier) {
            zoomValuesByHand();
            set(plot->yAxis, zoomedAround(span(plot->yAxis), plot->yAxis->pixelToCoord(at.y()), factor));
        } else {
            timeZoomed_ = true;
            set(plot->xAxis, zoomedAround(span(plot->xAxis), plot->xAxis->pixelToCoord(at.x()), factor));
        }
        redraw();
        return true;
    }
    case QEvent::MouseButtonPress: {
        const auto *press = static_cast<QMouseEvent *>(event);
        // Only the middle and right buttons pan, which leaves the left button to the zoom
        // rectangle, the legend and the cursors.
        if ((press->button() != Qt::MiddleButton && press->button() != Qt::RightButton) || !inArea(press->position()))
            return false;
        zoomTimer->stop();
        panFrom_ = press->position().toPoint();
        return true;
    }
    case QEvent::MouseMove: {
        if (!panFrom_)
            return false;
        const QPoint now = static_cast<QMouseEvent *>(event)->position().toPoint();
        // Old minus new coordinate, so the content follows the mouse: dragging right gives a
        // negative dx and moves the range down.
        const double dx = plot->xAxis->pixelToCoord(panFrom_->x()) - plot->xAxis->pixelToCoord(now.x());
        const double dy = plot->yAxis->pixelToCoord(panFrom_->y()) - plot->yAxis->pixelToCoord(now.y());
        // Updated on each move, so every move shifts by its own step rather than from the press.
        panFrom_ = now;
        timeZoomed_ = true;
        zoomValuesByHand();
        set(plot->xAxis, movedBy(span(plot->xAxis), dx));
        set(plot->yAxis, movedBy(span(plot->yAxis), dy));
        redraw();
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!panFrom_)
            return false;
        // The release that ends a pan is consumed, so the cursors never see it.
        panFrom_.reset();
        return true;
    default:
        return false;
    }
}

void ChartPlot::centreOn(double x)
{
    // Keeps the current width: a range of 10 to 30 centred on 50 becomes 40 to 60.
    const double half = plot->xAxis->range().size() / 2;
    timeZoomed_ = true;
    plot->xAxis->setRange(x - half, x + half);
    redraw();
}

void ChartPlot::zoomTo(const QRect &pixels)
{
    // The rectangle holds both end pixels: a drag of d pixels is d + 1 wide.
    if (pixels.width() - 1 < kSmallestZoomDrag || pixels.height() - 1 < kSmallestZoomDrag)
        return;
    const QCPRange x = plot->xAxis->range();
    const QCPRange y = plot->yAxis->range();
    zoomFrom = {x.lower, x.upper, y.lower, y.upper};
    const double x1 = plot->xAxis->pixelToCoord(pixels.left());
    const double x2 = plot->xAxis->pixelToCoord(pixels.right());
    // Pixel y grows downwards, so the bottom edge gives the lower value. min and max order both
    // axes anyway.
    const double y1 = plot->yAxis->pixelToCoord(pixels.bottom());
    const double y2 = plot->yAxis->pixelToCoord(pixels.top());
    zoomTarget = {std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2)};
    timeZoomed_ = true;
    zoomValuesByHand();
    zoomStep = 0;
    zoomTimer->start();
}

void ChartPlot::animationStep()
{
    ++zoomStep;
    // t runs from 0.02 to 1 in steps of 1/50, so the last step lands exactly on the target.
    const double t = double(zoomStep) / kZoomSteps;
    const auto between = [t](double a, double b) { return a + (b - a) * t; };
    plot->xAxis->setRange(between(zoomFrom.xMin, zoomTarget.xMin), between(zoomFrom.xMax, zoomTarget.xMax));
    plot->yAxis->setRange(between(zoomFrom.yMin, zoomTarget.yMin), between(zoomFrom.yMax, zoomTarget.yMax));
    if (zoomStep >= kZoomSteps)
        zoomTimer->stop();
    redraw();
}

void ChartPlot::placeIndicator()
{
    const QRect area = plot->axisRect()->rect();
    const int h = 18;
    // 18 px buttons, 2 px above the bottom of the axis rect. The right one ends at its right edge,
    // the left one sits 2 px before it, and the 154 px text ends 4 px before the left button.
    pageRight->setGeometry(area.right() - h, area.bottom() - h - 2, h, h);
    pageLeft->setGeometry(area.right() - 2 * h - 2, area.bottom() - h - 2, h, h);
    pageText->setGeometry(area.right() - 2 * h - 160, area.bottom() - h - 2, 154, h);
}

bool ChartPlot::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != plot)
        return false;
    if (event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, &ChartPlot::redraw);
    if (event->type() == QEvent::Show)
        redraw(); // not painted while hidden: the points taken meanwhile, before the first paint
    // Navigation goes first, so wheel and pan events never reach the legend or the cursors.
    if (navigate(event))
        return true;
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        const QPoint at = press->position().toPoint();
        if (press->button() == Qt::LeftButton && toggleLegendEntryAt(at))
            return true;
        if (press->button() == Qt::LeftButton && (press->modifiers() & Qt::ControlModifier) &&
            plot->axisRect()->rect().contains(at)) {
            // The note's dialog opens once the press is handled, not inside it with the mouse grabbed.
            const double x = plot->xAxis->pixelToCoord(at.x());
            QTimer::singleShot(0, this, [this, x] { emit noteRequested(x); });
            return true;
        }
    }
    // The cursors get everything else, and their answer decides whether the plot still sees the
    // event.
    return cursors_->handle(event);
}
