#pragma once

#include "ChartData.h"
#include "HeldSink.h"
#include "JournalFixtures.h"
#include "JournalRecovery.h"
#include "RegisterStore.h"
#include "RunJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

/// Feeds a run to the journal and, as the pages would, to a chart and a store directly.
inline void feed(RunJournal &journal, const std::vector<JournalRecord> &run, ChartData &chart, RegisterStore &store)
{
    for (const JournalRecord &r : run) {
        switch (r.type) {
        case JournalRecord::Type::ChartPoint:
            appendSamplePoints(chart, r.point);
            journal.chartPoint(r.point);
            break;
        case JournalRecord::Type::ChartClear:
            chart.clear();
            journal.chartCleared();
            break;
        case JournalRecord::Type::RegisterRow:
            store.append(r.row);
            journal.registerRow(r.row);
            break;
        case JournalRecord::Type::RegisterClear:
            store.clear();
            journal.registerCleared();
            break;
        case JournalRecord::Type::ChartGap:
            if (chart.longestSeries() > 0) // as the journal, which keeps no gap before any point
                chart.addGap(r.gap);
            journal.chartGap(r.gap);
            break;
        case JournalRecord::Type::ChartClock:
            chart.anchorClock(r.clock);
            journal.chartClock(r.clock);
            break;
        case JournalRecord::Type::Text: // notes and details come whole, not in pieces: see chartNote
            break;
        }
    }
}

inline void compareCharts(const ChartData &got, const ChartData &want)
{
    QVERIFY(got.gaps() == want.gaps());
    QVERIFY(got.clockAnchors() == want.clockAnchors());
    for (int s = 0; s < ChartData::SeriesCount; ++s) {
        QCOMPARE(got.series(s).size(), want.series(s).size());
        for (std::size_t i = 0; i < want.series(s).size(); ++i) {
            QCOMPARE(got.series(s).x(i), want.series(s).x(i));
            QCOMPARE(got.series(s).y(i), want.series(s).y(i));
            QCOMPARE(got.series(s).run(i), want.series(s).run(i));
        }
    }
}

inline void compareStores(const RegisterStore &got, const RegisterStore &want)
{
    QCOMPARE(got.size(), want.size());
    for (qint64 i = 0; i < want.size(); ++i) {
        QCOMPARE(got.at(i).measTime, want.at(i).measTime);
        QCOMPARE(got.at(i).localMs, want.at(i).localMs);
        QCOMPARE(got.at(i).flags, want.at(i).flags);
        for (int k = 0; k < 3; ++k)
            QCOMPARE(got.at(i).value[k], want.at(i).value[k]);
    }
}

// A start after an unclean end, answering "yes" when asked.
struct RecoveredStart {
    explicit RecoveredStart(const QString &path) : journal(path)
    {
        recovered = journal.leftOver().has_value();
        if (recovered)
            journal.recover(chart, store);
    }
    RunJournal journal;
    ChartData chart;
    RegisterStore store;
    bool recovered = false;
};

// A disk that takes the header and fails everything after it; counts the journals opened.
class FullDisk final : public JournalSink {
public:
    Outcome write(const unsigned char *, std::size_t) override
    {
        return writes++ == 0 ? Outcome::done() : Outcome::failed(QStringLiteral("No space left on device"));
    }
    Outcome sync() override { return Outcome::done(); }
    void discard() override {}
    int writes = 0;
};


/// A folder of its own for the journal and its kept runs, emptied after each test.
class JournalFolder {
protected:
    QTemporaryDir m_dir;
    QString path() const { return journalPath(m_dir.path()); }
    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files); }
    /// The runs kept aside, by path.
    QStringList kept() const
    {
        const QDir folder(keptRunsFolder(path()));
        QStringList paths;
        for (const QString &name : folder.entryList(QDir::Files))
            paths << folder.filePath(name);
        return paths;
    }

    void empty()
    {
        for (const QString &name : files())
            QFile::remove(m_dir.filePath(name));
        QDir(keptRunsFolder(path())).removeRecursively();
    }
};
