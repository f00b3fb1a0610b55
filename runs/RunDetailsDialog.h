#pragma once

#include "RunDetails.h"

#include <QDialog>

class QLineEdit;

/// "Dane przebiegu": the operator, the object and a comment, each optional, for the run's files,
/// its kept copy and what is published of it.
class RunDetailsDialog : public QDialog {
    Q_OBJECT

public:
    explicit RunDetailsDialog(const RunDetails &details, QWidget *parent = nullptr);
    RunDetails details() const;

private:
    QLineEdit *operator_;
    QLineEdit *object_;
    QLineEdit *comment_;
};
