/*
 * Draws a legend entry with a white check box at its left, ticked while the entry's plottable is
 * visible. The size hint adds the box and a gap to the base width, and makes the height at least
 * the box plus the top and bottom margins. draw paints the box, then has the base class draw the
 * entry into the rect shifted past it.
 */
#include "CheckableLegendItem.h"

namespace {
constexpr int kBox = 10;
constexpr int kGap = 4;
} // namespace

QSize CheckableLegendItem::minimumOuterSizeHint() const
{
    const QSize base = QCPPlottableLegendItem::minimumOuterSizeHint();
    return {base.width() + kBox + kGap, std::max(base.height(), kBox + mMargins.top() + mMargins.bottom())};
}

void CheckableLegendItem::draw(QCPPainter *painter)
{
    const QRect area = mRect;
    const QRect box(area.left(), area.center().y() - kBox / 2, kBox, kBox);
    if (!boxShown_) {
        QCPPlottableLegendItem::draw(painter);
        return;
    }
    painter->setPen(QPen(Qt::white));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(box);
    if (mPlottable->visible()) {
        // Two strokes form the tick, down to the box's lower middle and up to its top right.
        painter->drawLine(QLineF(box.left() + 2, box.center().y(), box.center().x(), box.bottom() - 2));
        painter->drawLine(QLineF(box.center().x(), box.bottom() - 2, box.right() - 1, box.top() + 2));
    }
    // The entry itself, drawn right of the box.
    const QRect saved = mRect;
    // The base class draws into mRect, so mRect is shifted for that one call and then restored,
    // leaving the item's laid-out rect as it was.
    mRect = area.adjusted(kBox + kGap, 0, 0, 0);
    QCPPlottableLegendItem::draw(painter);
    mRect = saved;
}
