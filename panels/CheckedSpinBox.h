#pragma once

#include "NumberFormat.h"

#include <QSpinBox>

class UserDialogs;

/// A spin box whose typed number is checked when it is entered (Enter, or leaving the box):
/// anything may be typed, and what is not a number within the limits is refused with the
/// reason, the box going back to its last value. The arrows stay within the limits, and the
/// tooltip shows them before anything is typed. A value counts once entered, not while typed.
class CheckedSpinBox : public QSpinBox {
    Q_OBJECT

public:
    explicit CheckedSpinBox(QWidget *parent = nullptr);

    /// Whole-number limits; refusals are told through the dialogs.
    void setLimits(const NumberLimits &limits, UserDialogs &dialogs);

protected:
    QValidator::State validate(QString &text, int &pos) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    /// The typed text as the value, or the reason it is refused.
    QString enterTyped();

    NumberLimits limits_;
    UserDialogs *dialogs_ = nullptr;
};
