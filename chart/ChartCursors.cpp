/*
 * Manages two vertical cursors, A and B, on a QCustomPlot chart, plus two floating rich-text
 * boxes: a readout of the mouse's and the cursors' times and values, and optional statistics over
 * the span between the cursors or over the visible range. Mouse and key events are fed to handle,
 * which turns a click into placing a cursor, a drag near a line into moving that cursor, hovering
 * into the mouse column, and Escape or Delete into removing both cursors. Every change goes
 * through place or updateTexts. These rebuild both tables from ChartData and reposition the boxes.
 * The cursor items live on their own buffered layer, and every position is snapped to a data point
 * through snapToPoint.
 */
#include "ChartCursors.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <qcustomplot.h>

namespace {

// NearPixels is how close a press must be to a cursor line to grab it. ClickPixels is how far the
// mouse may travel between press and release and still count as a click.
constexpr int NearPixels = 4;
constexpr int ClickPixels = 3;
const QColor CursorColour(255, 255, 0);
const QString LayerName = QStringLiteral("cursors");

// Wraps text in one table cell, right-aligned unless told otherwise.
QString cell(const QString &text, const char *align = "right")
{
    return QStringLiteral("<td align=\"%1\">%2</td>").arg(QLatin1String(align), text);
}

// The series title is HTML-escaped because it goes into a rich-text label, and it is coloured like
// the series' line.
QString seriesName(const ChartData &data, int series)
{
    return QStringLiteral("<td><font color=\"%1\">%2</font></td>")
        .arg(QColor(data.style(series).lineColour).name(), data.style(series).title.toHtmlEscaped());
}

// WA_TransparentForMouseEvents lets presses over the box reach the plot beneath, so a box never
// blocks placing a cursor. The box starts hidden until updateTexts gives it text.
QLabel *box(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::RichText);
    label->setStyleSheet(
        QStringLiteral("color: white; background: rgba(0, 0, 0, 190); border: 1px solid gray; padding: 3px;"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->hide();
    return label;
}

} // namespace

ChartCursors::ChartCursors(QCustomPlot *plot, const ChartData &data, const ChartPaging &paging)
    : QObject(plot), plot_(plot), data_(data), paging_(paging), clickTimer_(new QTimer(this)),
      readout_(box(plot, QStringLiteral("ChartReadout"))), statistics_(box(plot, QStringLiteral("ChartStatistics")))
{
    // Over the lines, under the axes and the legend.
    if (!plot->layer(LayerName))
        plot->addLayer(LayerName, plot->layer(QStringLiteral("axes")), QCustomPlot::limBelow);
    // A buffered layer can be replotted alone, so moving a cursor redraws only the cursors and not
    // the series beneath.
    plot->layer(LayerName)->setMode(QCPLayer::lmBuffered);
    const char *names[] = {"A", "B"};
    for (std::size_t i = 0; i < 2; ++i) {
        lines_[i] = new QCPItemStraightLine(plot);
        lines_[i]->setLayer(LayerName);
        lines_[i]->setPen(QPen(CursorColour, 1, Qt::DashLine));
        lines_[i]->setVisible(false);
        marks_[i] = new QCPItemText(plot);
        marks_[i]->setLayer(LayerName);
        marks_[i]->setText(QLatin1String(names[i]));
        marks_[i]->setColor(CursorColour);
        marks_[i]->position->setTypeX(QCPItemPosition::ptPlotCoords);
        // The letter's y is a ratio of the axis rect, so 0 keeps it at the top of the plot area
        // whatever the value range.
        marks_[i]->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
        marks_[i]->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
        marks_[i]->setVisible(false);
    }
    plot->setMouseTracking(true);
    plot->setFocusPolicy(Qt::ClickFocus);
    clickTimer_->setSingleShot(true);
    // A single click waits one double-click interval before acting. A double-click stops the
    // timer, so it never places a cursor.
    clickTimer_->setInterval(QApplication::doubleClickInterval());
    connect(clickTimer_, &QTimer::timeout, this, [this] { clicked(clickAt_); });
}

void ChartCursors::setFormat(const ReadoutFormat &format)
{
    format_ = format;
    updateTexts();
}

void ChartCursors::showStatistics(bool on)
{
    statisticsShown_ = on;
    updateTexts();
}

void ChartCursors::refresh(const ShownSeries &shown)
{
    shown_ = shown;
    updateTexts();
}

void ChartCursors::removeAll()
{
    hover_.reset();
    dragging_.reset();
    place(A, std::nullopt);
    place(B, std::nullopt);
}

void ChartCursors::place(int which, std::optional<CursorPoint> at)
{
    const auto i = std::size_t(which);
    // An unchanged position returns early, skipping the layer replot and the table rebuild.
    if (cursors_[i] == at)
        return;
    cursors_[i] = at;
    lines_[i]->setVisible(at.has_value());
    marks_[i]->setVisible(at.has_value());
    if (at) {
        // A straight line passes through both points, so any two y values at the same x give the
        // full-height vertical line.
        lines_[i]->point1->setCoords(at->x, 0);
        lines_[i]->point2->setCoords(at->x, 1);
        marks_[i]->position->setCoords(at->x, 0);
    }
    plot_->layer(LayerName)->replot();
    updateTexts();
}

std::optional<CursorPoint> ChartCursors::snapped(const QPoint &pixel) const
{
    // The pixel's x is turned into an axis value, then snapped to a point of the shown series with
    // the paging taken into account; the result is empty when nothing is there to snap to.
    return snapToPoint(data_, shown_, paging_, plot_->xAxis->pixelToCoord(pixel.x()));
}

std::optional<int> ChartCursors::cursorNear(const QPoint &pixel) const
{
    // B is checked first, so when both lines lie within NearPixels of the press, B is the one
    // grabbed.
    for (int which : {B, A})
        if (const auto &at = cursors_[std::size_t(which)];
            at && std::abs(plot_->xAxis->coordToPixel(at->x) - pixel.x()) <= NearPixels)
            return which;
    return std::nullopt;
}

void ChartCursors::clicked(const QPoint &pixel)
{
    const std::optional<CursorPoint> at = snapped(pixel);
    if (!at)
        return;
    // Until both exist, a click fills A first, then B. Once both are placed, the cursor nearer the
    // clicked raw x moves, and a tie goes to A.
    if (!cursors_[A] || !cursors_[B]) {
        place(cursors_[A] ? B : A, at);
        return;
    }
    const double x = plot_->xAxis->pixelToCoord(pixel.x());
    place(std::abs(cursors_[A]->x - x) <= std::abs(cursors_[B]->x - x) ? A : B, at);
}

bool ChartCursors::handle(QEvent *event)
{
    const auto inArea = [this](const QPoint &at) { return plot_->axisRect()->rect().contains(at); };
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *press = static_cast<QMouseEvent *>(event);
        const QPoint at = press->position().toPoint();
        if (press->button() != Qt::LeftButton || !inArea(at))
            return false;
        // A press near a cursor starts a drag and reports the event handled. Any other press is
        // only remembered for click detection and passed on.
        if ((dragging_ = cursorNear(at))) {
            dragMoved_ = false;
            return true;
        }
        pressedAt_ = at;
        return false;
    }
    case QEvent::MouseMove: {
        const auto *move = static_cast<QMouseEvent *>(event);
        const QPoint at = move->position().toPoint();
        if (dragging_) {
            dragMoved_ = true;
            if (const auto point = snapped(at))
                place(*dragging_, point);
            return true;
        }
        // The mouse column follows the pointer only while no button is held. Leaving the area, or
        // having nothing to snap to, clears it.
        if (move->buttons() == Qt::NoButton) {
            const auto point = inArea(at) ? snapped(at) : std::nullopt;
            if (point != hover_) {
                hover_ = point;
                updateTexts();
            }
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        const auto *release = static_cast<QMouseEvent *>(event);
        if (release->button() != Qt::LeftButton)
            return false;
        // Releasing a grabbed cursor without moving it removes that cursor, so a click on a line
        // deletes it.
        if (const auto which = std::exchange(dragging_, std::nullopt)) {
            if (!dragMoved_)
                place(*which, std::nullopt);
            return true;
        }
        // Travel is measured as Manhattan length: moving (2, 1) gives 3 and still counts as a
        // click, (2, 2) gives 4 and does not. The click acts at the press position once the timer
        // fires.
        if (const auto from = std::exchange(pressedAt_, std::nullopt);
            from && (release->position().toPoint() - *from).manhattanLength() <= ClickPixels) {
            clickAt_ = *from;
            clickTimer_->start();
        }
        return false;
    }
    case QEvent::MouseButtonDblClick:
        clickTimer_->stop();
        pressedAt_.reset();
        return false;
    case QEvent::Leave:
        if (std::exchange(hover_, std::nullopt))
            updateTexts();
        return false;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Escape or Delete is consumed only when at least one cursor exists; otherwise it passes
        // on.
        if ((key != Qt::Key_Escape && key != Qt::Key_Delete) || (!cursors_[A] && !cursors_[B]))
            return false;
        removeAll();
        return true;
    }
    default:
        return false;
    }
}

QString ChartCursors::readoutText() const
{
    // Returns an empty string while the box is hidden, even if the label keeps old text.
    return readout_->isVisible() ? readout_->text() : QString();
}

QString ChartCursors::statisticsText() const
{
    return statistics_->isVisible() ? statistics_->text() : QString();
}

QString ChartCursors::cursorsTable() const
{
    // One column per point shown: the mouse's, A's, B's, and B − A once both are placed.
    std::vector<std::pair<QString, CursorPoint>> columns;
    // Column order is mouse, A, B, and then B − A, which is added only when both cursors are
    // placed.
    if (hover_)
        columns.emplace_back(QStringLiteral("mysz"), *hover_);
    if (cursors_[A])
        columns.emplace_back(QStringLiteral("A"), *cursors_[A]);
    if (cursors_[B])
        columns.emplace_back(QStringLiteral("B"), *cursors_[B]);
    if (columns.empty())
        return {};
    const bool both = cursors_[A] && cursors_[B];
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"3\"><tr><td></td>");
    for (const auto &[title, at] : columns)
        html += cell(QStringLiteral("<b>%1</b>").arg(title));
    if (both)
        html += cell(QStringLiteral("<b>B − A</b>"));
    html += QStringLiteral("</tr><tr><td>czas</td>");
    for (const auto &[title, at] : columns)
        html += cell(secondsText(at.x));
    if (both)
        html += cell(secondsText(cursors_[B]->x - cursors_[A]->x));
    html += QStringLiteral("</tr><tr><td></td>");
    for (const auto &[title, at] : columns) {
        // This row holds the wall-clock time, and its cell is left empty when the data has no UTC
        // time for that run and x.
        const std::optional<qint64> utc = data_.utcAt(at.run, at.x);
        html += cell(utc ? QDateTime::fromMSecsSinceEpoch(*utc).toString(QStringLiteral("HH:mm:ss.zzz")) : QString());
    }
    html += QStringLiteral("</tr>");
    for (int i = 0; i < ChartData::SeriesCount; ++i) {
        if (!shown_[std::size_t(i)])
            continue;
        html += QStringLiteral("<tr>") + seriesName(data_, i);
        for (const auto &[title, at] : columns) {
            const std::optional<double> value = valueAt(data_.series(i), at);
            // A dash marks a series with no value at that point.
            html += cell(value ? readingText(i, *value, format_) : QStringLiteral("—"));
        }
        if (both) {
            const std::optional<double> a = valueAt(data_.series(i), *cursors_[A]);
            const std::optional<double> b = valueAt(data_.series(i), *cursors_[B]);
            html += cell(a && b ? differenceText(i, *b - *a, format_) : QStringLiteral("—"));
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

QString ChartCursors::statisticsTable() const
{
    const bool between = cursors_[A] && cursors_[B];
    // With both cursors the span is ordered from the lesser to the greater x, whichever cursor is
    // left; otherwise it is the bottom axis' visible range.
    const AxisSpan span = between ? AxisSpan{std::min(cursors_[A]->x, cursors_[B]->x),
                                             std::max(cursors_[A]->x, cursors_[B]->x)}
                                  : AxisSpan{plot_->xAxis->range().lower, plot_->xAxis->range().upper};
    QString html = QStringLiteral("<b>%1 %2 – %3</b>")
                       .arg(between ? QStringLiteral("Statystyka między kursorami:")
                                    : QStringLiteral("Statystyka widocznego zakresu:"),
                            secondsText(span.lower), secondsText(span.upper));
    const std::vector<SeriesStatistics> all = spanStatistics(data_, shown_, paging_, span);
    // When no shown series has statistics in the span, only the heading and "brak pomiarów" are
    // shown.
    if (all.empty())
        return html + QStringLiteral("<br>brak pomiarów");
    html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"3\"><tr><td></td>");
    for (const char *title : {"liczba", "min", "czas min", "max", "czas max", "średnia", "odch. std.", "rozstęp"})
        html += cell(QStringLiteral("<b>%1</b>").arg(QString::fromUtf8(title)));
    html += QStringLiteral("</tr>");
    for (const SeriesStatistics &s : all) {
        html += QStringLiteral("<tr>") + seriesName(data_, s.series) + cell(QString::number(s.count)) +
                cell(differenceText(s.series, s.min, format_)) + cell(secondsText(s.minX)) +
                cell(differenceText(s.series, s.max, format_)) + cell(secondsText(s.maxX)) +
                cell(differenceText(s.series, s.mean, format_)) +
                cell(differenceText(s.series, s.standardDeviation, format_)) +
                cell(differenceText(s.series, s.peakToPeak(), format_)) + QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

void ChartCursors::updateTexts()
{
    const QString readout = cursorsTable();
    readout_->setText(readout);
    readout_->setVisible(!readout.isEmpty());
    // The statistics box's visibility follows the flag alone, unlike the readout, which hides when
    // its table is empty.
    statistics_->setVisible(statisticsShown_);
    if (statisticsShown_)
        statistics_->setText(statisticsTable());
    placeBoxes();
}

void ChartCursors::placeBoxes()
{
    const QRect area = plot_->axisRect()->rect();
    if (readout_->isVisible()) {
        readout_->adjustSize();
        readout_->move(area.left() + 6, area.top() + 20); // below the cursors' letters
    }
    if (statistics_->isVisible()) {
        statistics_->adjustSize();
        // The statistics box's bottom edge stays 26 px above the bottom of the plot area.
        statistics_->move(area.left() + 6, area.bottom() - statistics_->height() - 26);
    }
}
