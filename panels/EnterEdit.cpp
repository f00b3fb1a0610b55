/*
 * Puts a key filter on a line edit; the filter is parented to the edit, so it lives as long as the
 * box does.
 */
#include "EnterEdit.h"

#include <QKeyEvent>
#include <QLineEdit>

EnterEdit::EnterEdit(QLineEdit *edit, Guard guarded, Enter enter)
    : QObject(edit), edit_(edit), guarded_(std::move(guarded)), enter_(std::move(enter))
{
    edit->installEventFilter(this);
}

void EnterEdit::showConfirmed(const QString &text)
{
    edit_->setText(text);
    setEditState(edit_, EditState::Confirmed);
}

bool EnterEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Other objects and other event types pass through untouched.
    if (watched != edit_ || event->type() != QEvent::KeyPress)
        return false;
    if (guarded_ && guarded_())
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Escape) // leaves the window, edits nothing
        return false;
    setEditState(edit_, EditState::Typing);
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    enter();
    // Enter is consumed, so neither the box nor its window acts on it as well.
    return true;
}

bool EnterEdit::enter()
{
    if (!enter_(edit_->text()))
        return false;
    setEditState(edit_, EditState::Entered);
    return true;
}

bool EnterEdit::enterTyped()
{
    // When nothing has been typed, the short-circuit returns true without calling enter.
    return editState(edit_) != EditState::Typing || enter();
}
