/*
 * Builds the run-details dialog from three line edits filled in from the given details, each
 * capped at RunDetails::MaxLength and given an object name that findChild can look up. details()
 * reads the three texts back and returns them through tidied(), whatever button closed the dialog,
 * so the caller checks the dialog's result itself.
 */
#include "RunDetailsDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QLineEdit *field(const QString &text, const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setMaxLength(RunDetails::MaxLength);
    edit->setClearButtonEnabled(true);
    // The minimum width is 48 average characters; with a 7-pixel average character that is 336
    // pixels.
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 48);
    return edit;
}

} // namespace

RunDetailsDialog::RunDetailsDialog(const RunDetails &details, QWidget *parent)
    : QDialog(parent), operator_(field(details.operatorName, QStringLiteral("operatorEdit"), this)),
      object_(field(details.object, QStringLiteral("objectEdit"), this)),
      comment_(field(details.comment, QStringLiteral("commentEdit"), this))
{
    setWindowTitle(QStringLiteral("Dane przebiegu"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Operator:"), operator_);
    form->addRow(QStringLiteral("Obiekt (numer lub nazwa):"), object_);
    form->addRow(QStringLiteral("Komentarz:"), comment_);
    auto *hint = new QLabel(QStringLiteral("Dane trafiają do nagłówków zapisywanych plików, do zachowanego przebiegu "
                                           "i do publikacji MQTT. Wszystkie są nieobowiązkowe."),
                            this);
    hint->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addWidget(buttons);
}

RunDetails RunDetailsDialog::details() const
{
    // The result is the text as tidied() leaves it, which need not be exactly what was typed.
    return RunDetails{operator_->text(), object_->text(), comment_->text()}.tidied();
}
