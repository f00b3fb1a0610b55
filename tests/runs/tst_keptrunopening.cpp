#include "BackgroundJob.h"
#include "HeldSink.h"
#include "JobProgress.h"
#include "JournalFixtures.h"
#include "JournalRecovery.h"
#include "KeptRunOpening.h"
#include "MeasurementSession.h"
#include "RecordingDialogs.h"
#include "RunJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// The job's progress window that is up now.
JobProgress *runningProgress(const QObject &owner)
{
    for (JobProgress *progress : owner.findChildren<JobProgress *>()) {
        if (static_cast<const BackgroundJob *>(progress->parent())->running())
            return progress;
    }
    return nullptr;
}

} // namespace

class KeptRunOpeningTest : public QObject {
    Q_OBJECT

private slots:
    void damagedRunCopiedInTheBackground_data();
    void damagedRunCopiedInTheBackground();
    void chosenRunsRemovedAtTheUsersWord();
};

void KeptRunOpeningTest::damagedRunCopiedInTheBackground_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("opened") << false;
    QTest::newRow("Przerwij during the copy") << true;
}

// A kept run damaged inside stays kept as it is; its sound part, copied to go on in, is copied
// by the job behind the progress window, while the window goes on.
void KeptRunOpeningTest::damagedRunCopiedInTheBackground()
{
    QFETCH(bool, cancel);
    QTemporaryDir dir;
    const QString journalFile = journalPath(dir.path());
    const QDir keptFolder(keptRunsFolder(journalFile));
    // A run kept by the earlier program, whose journal was fixed records: damage inside it
    // hides the records after it from a reading.
    std::vector<JournalRecord> run;
    for (int i = 0; i < 20; ++i) {
        ChartSample point;
        RegisterRow row;
        point.measTime = row.measTime = 0.5 * i;
        run.push_back(JournalRecord::chartPoint(point));
        run.push_back(JournalRecord::registerRow(row));
    }
    QVERIFY(keptFolder.mkpath(QStringLiteral(".")));
    const QString keptRun = keptFolder.filePath(QStringLiteral("journal-2026-11-30_00-53-20.kxj"));
    QByteArray damaged = recordsJournalBytes(1'796'000'000'000, run);
    const qsizetype soundLength = qsizetype(JournalFormat::HeaderSize + 5 * JournalFormat::RecordSize);
    damaged[soundLength + 3] = char(damaged[soundLength + 3] ^ 0x40);
    writeJournalFile(keptRun, damaged);

    Gate copying;
    RunJournal journal(journalFile, [&](const QString &at, JournalOpen mode) {
        OpenedSink sink = openJournalFile(at, mode);
        if (sink.ok && at != journalFile)
            sink.value = std::make_unique<HeldSink>(std::move(sink.value), copying);
        return sink;
    });
    RegisterRow current;
    current.measTime = 99;
    journal.registerRow(current); // the current run, unsaved
    double now = 0;
    MeasurementSession session({[&] { return now; }, [&](double seconds) { now = seconds; }});
    RecordingDialogs dialogs;
    QWidget window;
    KeptRunOpening opening(dialogs, journal, session, &window);
    QStringList opened;
    connect(&opening, &KeptRunOpening::runOpened, this, [&](const QString &path) { opened << path; });

    opening.openRun(keptRun);
    // Seen from the user-interface thread while the copy is held: it is not the one copying.
    QTRY_VERIFY(copying.held());
    JobProgress *progress = runningProgress(opening);
    QVERIFY(progress);
    if (cancel)
        progress->cancelButton()->click();
    copying.release();
    QTRY_VERIFY(!opening.busy());

    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.shown.join('\n')));
    QCOMPARE(contents(keptRun), damaged); // kept as it was, damage and all
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(journalFile).fileName()});
    if (cancel) {
        QVERIFY(opened.isEmpty());
        QCOMPARE(session.rows().size(), qint64(0));
        QCOMPARE(keptFolder.entryList(QDir::Files).size(), 1);
        QTRY_COMPARE(readJournal(journalFile).summary.registerRows, quint64(1)); // the current run goes on
        return;
    }
    QCOMPARE(opened, QStringList{keptRun});
    ChartData chart;
    RegisterStore rows;
    replayJournal(keptRun, chart, rows);
    QCOMPARE(session.rows().size(), rows.size());
    QCOMPARE(session.chart().longestSeries(), chart.longestSeries());
    QCOMPARE(contents(journalFile), damaged.left(soundLength));
    QCOMPARE(keptFolder.entryList(QDir::Files).size(), 2); // and the current run kept aside
}

// "Usuń" removes the runs chosen in the list once the user says yes, and says which it removed;
// "Nie" removes nothing.
void KeptRunOpeningTest::chosenRunsRemovedAtTheUsersWord()
{
    QTemporaryDir dir;
    const QString journalFile = journalPath(dir.path());
    const QDir keptFolder(keptRunsFolder(journalFile));
    QVERIFY(keptFolder.mkpath(QStringLiteral(".")));
    RegisterRow row;
    for (const char *name :
         {"journal-2026-12-01_08-00-00.kxj", "journal-2026-12-02_08-00-00.kxj", "journal-2026-12-03_08-00-00.kxj"})
        writeJournalFile(keptFolder.filePath(name),
                         blocksJournalBytes(1'796'000'000'000, {{JournalRecord::registerRow(row)}}));
    RunJournal journal(journalFile);
    double now = 0;
    MeasurementSession session({[&] { return now; }, [&](double seconds) { now = seconds; }});
    RecordingDialogs dialogs;
    QWidget window;
    KeptRunOpening opening(dialogs, journal, session, &window);
    QStringList removed;
    connect(&opening, &KeptRunOpening::runsRemoved, this, [&](const QStringList &paths) { removed << paths; });
    opening.open();
    QTRY_VERIFY(opening.listWindow());
    QTreeWidget *list = opening.listWindow()->list();
    QCOMPARE(list->topLevelItemCount(), 3);
    list->clearSelection(); // the newest run comes chosen, for Enter to open it
    QVERIFY(!opening.listWindow()->removeButton()->isEnabled());
    list->topLevelItem(0)->setSelected(true);
    list->topLevelItem(2)->setSelected(true);
    QVERIFY(opening.listWindow()->removeButton()->isEnabled());
    QStringList chosen{list->topLevelItem(0)->data(0, Qt::UserRole).toString(),
                       list->topLevelItem(2)->data(0, Qt::UserRole).toString()};
    const QString staying = QFileInfo(list->topLevelItem(1)->data(0, Qt::UserRole).toString()).fileName();

    dialogs.answers = {false};
    opening.listWindow()->removeButton()->click();
    QCOMPARE(keptFolder.entryList(QDir::Files).size(), 3);
    QVERIFY(removed.isEmpty());

    dialogs.answers = {true};
    opening.listWindow()->removeButton()->click();
    removed.sort();
    chosen.sort();
    QCOMPARE(removed, chosen);
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(keptFolder.entryList(QDir::Files), QStringList{staying});
    QVERIFY(dialogs.shown.last().startsWith(QStringLiteral("?Usunąć wybrane przebiegi (2,")));
}

QTEST_MAIN(KeptRunOpeningTest)
#include "tst_keptrunopening.moc"
