#include "ChartData.h"
#include "JournalKillRun.h"
#include "JournalRecovery.h"
#include "RegisterStore.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

// A run journaled at the line's pace is killed with SIGKILL at random moments, 50 times, each
// time going on from what the journal kept. Every reopening is clean (no damaged block), and
// keeps every sample handed to the journal more than a second before the kill, bit for bit.
class TestJournalKills : public QObject {
    Q_OBJECT

private slots:
    void killedFiftyTimes()
    {
        QTemporaryDir dir;
        const QString path = journalPath(dir.path());
        QRandomGenerator random(2026);
        for (int kill = 0; kill < 50; ++kill) {
            QProcess victim;
            victim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            QElapsedTimer clock;
            qint64 lastDue = -1, lastPrinted = -1;
            std::vector<std::pair<qint64, qint64>> printed; // sample, when
            victim.start(QStringLiteral(KX_KILL_VICTIM), {path});
            QVERIFY(victim.waitForStarted(5000));
            QVERIFY2(victim.waitForReadyRead(10000), "the victim did not journal");
            clock.start();
            const qint64 killAt = random.bounded(150, 1500);
            while (clock.elapsed() < killAt) {
                victim.waitForReadyRead(int(killAt - clock.elapsed()));
                while (victim.canReadLine())
                    printed.emplace_back(victim.readLine().trimmed().toLongLong(), clock.elapsed());
            }
            const qint64 killedAt = clock.elapsed();
            victim.kill();
            QVERIFY(victim.waitForFinished(5000));
            // Printed before the kill but not read by then: handed to the journal all the same.
            while (victim.canReadLine())
                printed.emplace_back(victim.readLine().trimmed().toLongLong(), killedAt);
            for (const auto &[sample, when] : printed) {
                lastPrinted = sample;
                if (when <= killedAt - 1000)
                    lastDue = sample;
            }

            ChartData chart;
            RegisterStore rows;
            const JournalScan scan = replayJournal(path, chart, rows);
            QVERIFY2(scan.valid, qPrintable(scan.error));
            QCOMPARE(scan.damagedBlocks, 0);
            QVERIFY2(rows.size() > lastDue && rows.size() <= lastPrinted + 1,
                     qPrintable(QStringLiteral("kill %1: %2 rows, %3 due, %4 printed")
                                    .arg(kill)
                                    .arg(rows.size())
                                    .arg(lastDue + 1)
                                    .arg(lastPrinted + 1)));
            // A flush may fall between a sample's chart point and its row: the chart may be ahead.
            const qint64 points = qint64(chart.series(0).size());
            QVERIFY(points >= rows.size() && points <= rows.size() + kill + 1);
            for (qint64 i = 0; i < rows.size(); ++i) {
                const RegisterRow want = killRunRow(i), &got = rows.at(i);
                if (got.measTime != want.measTime || got.localMs != want.localMs || got.value[0] != want.value[0] ||
                    got.value[2] != want.value[2])
                    QFAIL(qPrintable(QStringLiteral("kill %1: row %2 differs").arg(kill).arg(i)));
            }
            for (qint64 i = 0; i < points; ++i) {
                const ChartSample want = killRunPoint(i);
                if (chart.series(0).x(std::size_t(i)) != want.measTime ||
                    chart.series(0).y(std::size_t(i)) != want.channelValue[0])
                    QFAIL(qPrintable(QStringLiteral("kill %1: point %2 differs").arg(kill).arg(i)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestJournalKills)
#include "tst_journalkills.moc"
