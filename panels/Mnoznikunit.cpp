/*
 * Builds the multiplier dialog from its designer form, sizes it with fitContents and exposes the
 * Edit6 field.
 */
#include "Mnoznikunit.h"

#include "ui_Mnoznikunit.h"

TMnoznikForm::TMnoznikForm(QWidget *parent) : ValueDialog(parent), ui(std::make_unique<Ui::TMnoznikForm>())
{
    ui->setupUi(this);
    fitContents(ui->Edit6, ui->BitBtn1);
}

TMnoznikForm::~TMnoznikForm() = default;

QLineEdit *TMnoznikForm::Edit6() const
{
    return ui->Edit6;
}
