#pragma once

#include "KeptRuns.h"

#include <QDialog>

#include <vector>

class QPushButton;
class QTreeWidget;

/// "Otwórz zapisany przebieg": the kept runs, newest first, with their start, end, counts and
/// size; a file that cannot be rebuilt is listed with the reason and cannot be chosen. Runs
/// chosen can be removed ("Usuń"), as housekeeping never removes them by itself.
class KeptRunsWindow : public QDialog {
    Q_OBJECT

public:
    KeptRunsWindow(const std::vector<KeptRun> &runs, QWidget *parent = nullptr);

    QTreeWidget *list() const { return list_; }
    QPushButton *openButton() const { return open_; }
    QPushButton *removeButton() const { return remove_; }
    /// Takes the runs at these paths off the list, once their files are gone.
    void forget(const QStringList &paths);

signals:
    void chosen(const QString &path);
    void removalAsked(const QStringList &paths);

private:
    void openChosen();
    QStringList selectedPaths() const;

    QTreeWidget *list_;
    QPushButton *open_;
    QPushButton *remove_;
};
