/*
 * Builds the dialog from its designer form and fits it, then hands out the form's caption and edit
 * box.
 */
#include "Wartoscunit.h"

#include "ui_Wartoscunit.h"

TWartoscForm::TWartoscForm(QWidget *parent) : ValueDialog(parent), ui(std::make_unique<Ui::TWartoscForm>())
{
    ui->setupUi(this);
    fitContents(ui->Edit1, ui->BitBtn1);
}

TWartoscForm::~TWartoscForm() = default;

QLabel *TWartoscForm::Label1() const
{
    return ui->Label1;
}

QLineEdit *TWartoscForm::Edit1() const
{
    return ui->Edit1;
}
