/*
 * Wraps ReadTypedNumber and AcceptedValues for entry fields: a refusal goes to dialogs.message,
 * and the accepted values become the field's tooltip.
 */
#include "NumberEntry.h"

#include "UserDialogs.h"

#include <QWidget>

std::optional<double> takeNumber(const QString &text, const NumberLimits &limits, UserDialogs &dialogs)
{
    const TypedNumber typed = ReadTypedNumber(text, limits);
    // An empty result means refused; its reason is shown before the empty result is returned.
    if (!typed.value)
        dialogs.message(typed.refusal);
    return typed.value;
}

void showLimits(QWidget *field, const NumberLimits &limits)
{
    field->setToolTip(AcceptedValues(limits));
}
