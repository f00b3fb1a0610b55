/*
 * Shows statusParts as a row of labels, refreshed by a 500 ms timer and at once when a file is
 * saved. The line counts samples itself for the pace and keeps the last saved path; every other
 * fact comes from the read function on each refresh.
 */
#include "StatusLine.h"

#include <QDir>
#include <QLabel>
#include <QTimer>

StatusLine::StatusLine(std::function<StatusFacts()> read, QWidget *parent)
    : QStatusBar(parent), read_(std::move(read)), timer_(new QTimer(this))
{
    setObjectName(QStringLiteral("statusLine"));
    setSizeGripEnabled(false);
    setToolTip(QStringLiteral("* – pomiary jeszcze nie zapisane w pliku"));
    timer_->setInterval(500);
    connect(timer_, &QTimer::timeout, this, &StatusLine::refresh);
    timer_->start();
    paceClock_.start();
}

void StatusLine::countSample()
{
    ++counted_;
}

void StatusLine::fileSaved(const QString &path)
{
    lastSaved_ = path;
    refresh();
}

void StatusLine::refresh()
{
    const qint64 elapsedMs = paceClock_.elapsed();
    if (elapsedMs >= 1000) { // over a second at least, so that a timed pace of 1/s reads true
        // 1000 samples counted over 1250 ms give 800/s; between recomputations the previous pace
        // stays shown.
        pace_ = double(counted_) * 1000.0 / double(elapsedMs);
        counted_ = 0;
        paceClock_.restart();
    }
    StatusFacts facts = read_();
    // While sampling is stopped the pace shows as zero.
    facts.samplesPerSecond = facts.sampling ? pace_ : 0;
    facts.lastSaved = lastSaved_;
    const QList<StatusPart> parts = statusParts(facts);
    // Labels are only added, named by position; when fewer parts come, the surplus is hidden and
    // reused later.
    while (labels_.size() < parts.size()) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("statusPart%1").arg(labels_.size()));
        addWidget(label);
        labels_.append(label);
    }
    for (qsizetype i = 0; i < labels_.size(); ++i) {
        QLabel *label = labels_[i];
        label->setVisible(i < parts.size());
        if (i >= parts.size())
            continue;
        // Text and style are set only when they change, so an unchanged part is not re-set every
        // half second.
        if (label->text() != parts[i].text)
            label->setText(parts[i].text);
        // A thin rule between the parts; an alert in red.
        const QString style = parts[i].alert
                                  ? QStringLiteral("QLabel { padding: 0 6px; border-right: 1px solid #a0a0a0; "
                                                   "color: #c00000; font-weight: bold; }")
                                  : QStringLiteral("QLabel { padding: 0 6px; border-right: 1px solid #a0a0a0; }");
        if (label->styleSheet() != style)
            label->setStyleSheet(style);
        label->setToolTip(parts[i].text.startsWith(QStringLiteral("zapisano: ")) ? QDir::toNativeSeparators(lastSaved_)
                                                                                : QString());
    }
}
