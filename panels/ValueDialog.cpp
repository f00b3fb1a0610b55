/*
 * A small tool window for entering one value. fitContents connects OK, widens the edit box to hold
 * eight digits and records the window's designed size. From then on event() reapplies the fitted
 * width whenever the layout asks again. OK closes the window only when its check allows, and Esc
 * closes it without running the check.
 */
#include "ValueDialog.h"

#include "WindowPlacement.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

namespace {

// The edit box is made wide enough for this many '8' characters.
constexpr int kShownDigits = 8;
/// QLineEdit keeps this many pixels free on either side of its text.
constexpr int kLineEditInnerMargin = 2;

// Measures a run of '8's, then adds the inner margin and the text and contents margins on both
// sides. The style then adds its line-edit frame, so the width matches what the style would draw.
int widthForDigits(const QLineEdit &edit, int digits)
{
    const QFontMetrics metrics(edit.font());
    const QMargins margins = edit.textMargins() + edit.contentsMargins();
    const QSize text(metrics.horizontalAdvance(QString(digits, QLatin1Char('8'))) + 2 * kLineEditInnerMargin +
                         margins.left() + margins.right(),
                     metrics.height() + margins.top() + margins.bottom());
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.lineWidth = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit);
    return edit.style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, &edit).width();
}

} // namespace

ValueDialog::ValueDialog(QWidget *parent) : QWidget(parent, Qt::Tool) {}

void ValueDialog::fitContents(QLineEdit *edit, QAbstractButton *ok)
{
    connect(ok, &QAbstractButton::clicked, this, &ValueDialog::BitBtn1Click);
    edit->setMinimumWidth(widthForDigits(*edit, kShownDigits));
    // designed_ stays invalid until this point, so any layout request arriving earlier skips
    // fitSize in event().
    designed_ = minimumSize();
    fitSize();
    centreOnScreen(*this);
}

void ValueDialog::fitSize()
{
    // Wider where the contents need it; the designed height holds them.
    setFixedSize(std::max(minimumSizeHint().width(), designed_.width()), designed_.height());
}

bool ValueDialog::event(QEvent *event)
{
    // The base class handles the event first, so minimumSizeHint already reflects the new layout
    // (for example a longer caption) when fitSize reads it.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest && designed_.isValid())
        fitSize();
    return handled;
}

void ValueDialog::BitBtn1Click()
{
    // With no check set, OK closes the window at once; a check that returns false keeps it open.
    if (!okCheck_ || okCheck_())
        close();
}

void ValueDialog::keyPressEvent(QKeyEvent *event)
{
    // Esc closes without running the OK check, so nothing is entered.
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}
