#pragma once

#include "StatusFacts.h"

#include <QElapsedTimer>
#include <QStatusBar>
#include <functional>

class QLabel;
class QTimer;

/// The line below the tabs: what the program is doing, read twice a second, with what the
/// operator must not miss in red for as long as it holds.
class StatusLine : public QStatusBar {
    Q_OBJECT

public:
    /// `read` gathers the facts but for those this line counts itself (the pace, the last file).
    explicit StatusLine(std::function<StatusFacts()> read, QWidget *parent = nullptr);

    /// Each sample taken, for the pace.
    void countSample();
    /// A file the operator saved.
    void fileSaved(const QString &path);
    /// Reads the facts and shows them now.
    void refresh();

private:
    std::function<StatusFacts()> read_;
    QList<QLabel *> labels_;
    QTimer *timer_;
    QElapsedTimer paceClock_;
    quint64 counted_ = 0;
    double pace_ = 0;
    QString lastSaved_;
};
