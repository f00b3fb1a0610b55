/*
 * Draws the chart's series as a QCustomPlot layerable that keeps its own image of the axis rect.
 * update compares the current frame (axis rect, both ranges, shown series, pixel ratio) with the
 * last painted one and asks each shown series' reduction what changed, then repaints the whole
 * image, only the columns right of the leftmost change, or nothing. A hidden series drops its
 * reduction. paint serves both repaints and draw, which blits the kept image while the frame still
 * matches.
 */
#include "SeriesPicture.h"

#include "PointSeries.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr int PenWidth = 2;
// How far beyond a segment's end pixel an aliased pen of PenWidth may colour.
constexpr double PenReach = PenWidth + 1;
} // namespace

SeriesPicture::SeriesPicture(QCustomPlot *plot, const ChartData &data) : QCPLayerable(plot), data_(data)
{
    const QString name = QStringLiteral("series");
    // The layer is made once per plot and reused. Buffered mode gives it its own buffer, so it can
    // be redrawn without the layers below it.
    if (!plot->layer(name))
        plot->addLayer(name, plot->layer(QStringLiteral("main")), QCustomPlot::limAbove);
    plot->layer(name)->setMode(QCPLayer::lmBuffered);
    setLayer(name);
    setAntialiased(false);
}

QRect SeriesPicture::clipRect() const
{
    return mParentPlot->axisRect()->rect();
}

SeriesPicture::Frame SeriesPicture::frameNow(const ShownSeries &shown) const
{
    return {mParentPlot->axisRect()->rect(), mParentPlot->xAxis->range(), mParentPlot->yAxis->range(), shown,
            mParentPlot->bufferDevicePixelRatio()};
}

SeriesPicture::Change SeriesPicture::update(const std::array<SeriesView, ChartData::SeriesCount> &views,
                                            const ShownSeries &shown)
{
    const Frame frame = frameNow(shown);
    // With no picture yet, or any change of frame, every pixel is stale.
    bool whole = !valid_ || frame != painted_;
    painted_ = frame;
    // Leftmost changed pixel over all series; infinity means no column changed.
    double from = std::numeric_limits<double>::infinity();
    for (int i = 0; i < ChartData::SeriesCount; ++i) {
        ReducedSeries &reduced = reduced_[std::size_t(i)];
        if (!shown[std::size_t(i)]) {
            reduced.forget(); // shown again, it is reduced anew
            continue;
        }
        const std::size_t changed = reduced.update(data_.series(i), views[std::size_t(i)]);
        if (changed == ReducedSeries::Unchanged)
            continue;
        // A change from the first point has no earlier segment to start from, so all is repainted.
        if (changed == 0)
            whole = true;
        else // the segment that leads to the first changed point changes with it
            from = std::min(from, mParentPlot->xAxis->coordToPixel(reduced.points()[changed - 1].x));
    }
    if (whole) {
        paintWhole();
        return Change::Whole;
    }
    if (std::isinf(from))
        return Change::None;
    paintFrom(from);
    return Change::Columns;
}

void SeriesPicture::paintWhole()
{
    // The image is in device pixels: a 400×300 area at ratio 2 takes an 800×600 image, drawn back
    // at its logical size.
    const QSize size = painted_.area.size() * painted_.pixelRatio;
    if (image_.size() != size)
        image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    image_.setDevicePixelRatio(painted_.pixelRatio);
    image_.fill(Qt::transparent);
    QPainter painter(&image_);
    // The painter works in plot coordinates; the shift puts the axis rect's top-left at the image
    // origin.
    painter.translate(-painted_.area.topLeft());
    paint(painter, -std::numeric_limits<double>::infinity());
    valid_ = true;
}

void SeriesPicture::paintFrom(double pixel)
{
    QPainter painter(&image_);
    painter.translate(-painted_.area.topLeft());
    // Example: a change at pixel 100.4 clears from column 97 to the right edge, wiping old segment
    // tails next to the change.
    const int left = int(std::floor(pixel - PenReach));
    const QRect columns(left, painted_.area.top(), painted_.area.right() - left + 1, painted_.area.height());
    painter.setClipRect(columns);
    // Source mode replaces the old pixels with transparency instead of blending over them; the
    // series are then blended as usual.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(columns, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    paint(painter, left);
}

void SeriesPicture::paint(QPainter &painter, double fromPixel) const
{
    const QCPAxis *xAxis = mParentPlot->xAxis;
    const QCPAxis *yAxis = mParentPlot->yAxis;
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < ChartData::SeriesCount; ++i) {
        if (!painted_.shown[std::size_t(i)])
            continue;
        const std::vector<PlotPoint> &line = points(i);
        const SeriesStyle &style = data_.style(i);
        painter.setPen(QPen(QColor(style.lineColour), PenWidth));
        // The first segment that reaches the columns: the one ending at the first point in them.
        auto first = std::partition_point(line.begin(), line.end(), [&](const PlotPoint &p) {
            // The predicate turns false at the first point at or right of that pixel, which needs
            // the points sorted by x.
            return xAxis->coordToPixel(p.x) < fromPixel - PenReach;
        });
        // Stepping back one point keeps the segment that enters the columns from the left.
        if (first != line.begin())
            --first;
        QPointF previous;
        const bool gaps = !data_.gaps().empty();
        for (auto p = first; p != line.end(); ++p) {
            const QPointF at(xAxis->coordToPixel(p->x), yAxis->coordToPixel(p->y));
            if (p != first && gaps && data_.gapBetween((p - 1)->x, p->x)) {
                painter.drawPoint(previous); // a lone point either side of the gap still shows
                painter.drawPoint(at);
            } else if (p != first) {
                if (style.steps) {
                    // A step holds the previous y up to the new x, then rises or falls vertically.
                    const QPointF corner(at.x(), previous.y());
                    painter.drawLine(previous, corner);
                    painter.drawLine(corner, at);
                } else {
                    painter.drawLine(previous, at);
                }
            } else if (line.size() == 1) {
                painter.drawPoint(at);
            }
            previous = at;
        }
    }
}

void SeriesPicture::draw(QCPPainter *painter)
{
    // Printed or exported at another size, the kept picture does not fit: painted afresh.
    if (valid_ && frameNow(painted_.shown) == painted_) {
        painter->drawImage(painted_.area.topLeft(), image_);
        return;
    }
    // The kept image is left as it was; only this painter receives the series.
    paint(*painter, -std::numeric_limits<double>::infinity());
}
