// Journals a run at the line's pace until it is killed, going on from whatever the journal at
// the given path holds, as a program recovering after a crash does. Prints the number of each
// sample once it was handed to the journal.
#include "ChartData.h"
#include "JournalKillRun.h"
#include "RegisterStore.h"
#include "RunJournal.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    RunJournal journal(QString::fromLocal8Bit(argv[1]));
    ChartData chart;
    RegisterStore rows;
    if (journal.leftOver())
        journal.recover(chart, rows);
    // A kill between a sample's point and its row leaves the chart one ahead: each side goes on
    // from its own end.
    qint64 nextPoint = qint64(chart.series(0).size()), nextRow = rows.size();
    QTimer pace;
    QObject::connect(&pace, &QTimer::timeout, [&] {
        for (int k = 0; k < 5; ++k) {
            journal.chartPoint(killRunPoint(nextPoint++));
            journal.registerRow(killRunRow(nextRow));
            // Each number out at once: a kill must not take rows the journal has but nobody heard of.
            std::printf("%lld\n", nextRow++);
            std::fflush(stdout);
        }
    });
    pace.start(20); // 250 samples a second
    return QCoreApplication::exec();
}
