#include "CheckedSpinBox.h"

#include "NumberEntry.h"
#include "UserDialogs.h"

#include <QKeyEvent>

CheckedSpinBox::CheckedSpinBox(QWidget *parent) : QSpinBox(parent)
{
    setKeyboardTracking(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

void CheckedSpinBox::setLimits(const NumberLimits &limits, UserDialogs &dialogs)
{
    limits_ = limits;
    dialogs_ = &dialogs;
    setRange(int(limits.lowest), int(limits.highest));
    showLimits(this, limits);
}

QValidator::State CheckedSpinBox::validate(QString &text, int &pos) const
{
    // Nothing is refused while typing: the check comes when the number is entered, with its reason.
    const QValidator::State state = QSpinBox::validate(text, pos);
    return state == QValidator::Acceptable ? state : QValidator::Intermediate;
}

QString CheckedSpinBox::enterTyped()
{
    if (!dialogs_)
        return {};
    const TypedNumber typed = ReadTypedNumber(text(), limits_);
    if (typed.value)
        setValue(int(*typed.value)); // also "1e3" or "100,0", which the box itself would not read
    return typed.refusal;
}

void CheckedSpinBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QSpinBox::keyPressEvent(event);
        return;
    }
    const QString refusal = enterTyped();
    QSpinBox::keyPressEvent(event); // a refused text gives way to the last value
    if (!refusal.isEmpty())
        dialogs_->message(refusal);
}

void CheckedSpinBox::focusOutEvent(QFocusEvent *event)
{
    const QString refusal = enterTyped();
    QSpinBox::focusOutEvent(event);
    // Told once the focus has settled: a message box opened from inside a focus change would take
    // the click that moved the focus.
    if (!refusal.isEmpty())
        QMetaObject::invokeMethod(
            this, [this, refusal] { dialogs_->message(refusal); }, Qt::QueuedConnection);
}
