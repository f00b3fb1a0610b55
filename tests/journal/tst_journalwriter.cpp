/*
 * Exercises the journal writer and its helpers: a writer dropped without finishing, records
 * reaching disk within the flush period, a seed callback run on a lower-priority thread, finish
 * deleting the file, a failing sink reported once without blocking appends, the recovery question
 * text and the kept-aside file names. Most tests open a writer through openWriter on a fresh file
 * in the temporary folder, and cleanup deletes that file after each test. FullDisk replaces the
 * file sink so the test can hold the writer's second write and then fail it.
 */
#include "JournalFixtures.h"
#include "JournalReader.h"
#include "JournalRecovery.h"
#include "JournalWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace std::chrono_literals;

namespace {

constexpr qint64 Start = 1'796'000'000'000; // 2026-11-30 00:53:20 as local wall-clock

// On Linux, getpriority with a thread id gives that thread's nice value, so this reads the nice
// value of whichever thread calls it.
int threadNice()
{
    return ::getpriority(PRIO_PROCESS, id_t(::gettid()));
}

// A disk that takes the header, then holds the next write until released and fails it as
// full; counts every write it is asked for.
class FullDisk final : public JournalSink {
public:
    // Only the first call (the header) succeeds. Each later call marks the disk held, wakes
    // waitUntilHeld and blocks until release, then fails. Calls after release fail at once, and
    // every call still counts in writes.
    Outcome write(const unsigned char *, std::size_t) override
    {
        if (writes++ == 0)
            return Outcome::done();
        std::unique_lock lock(m_mutex);
        m_held = true;
        m_changed.notify_all();
        // The predicate makes a release that comes before this wait still let the call through,
        // and it ignores spurious wakeups.
        m_changed.wait(lock, [this] { return m_released; });
        return Outcome::failed(QStringLiteral("No space left on device"));
    }
    Outcome sync() override { return Outcome::done(); }
    void discard() override {}

    // Blocks the test thread until the writer is stuck inside its second write.
    void waitUntilHeld()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_held; });
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    // Atomic because the writer's thread increments it while the test thread reads it.
    std::atomic<int> writes{0};

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_released = false;
};

} // namespace

class TestJournalWriter : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path() const { return journalPath(m_dir.path()); }
    // period is the writer's flush period. A failed open ends the whole test run through qFatal
    // instead of failing a single test.
    std::unique_ptr<JournalWriter> openWriter(std::chrono::milliseconds period = 500ms)
    {
        OpenedSink opened = openJournalFile(path(), JournalOpen::New);
        if (!opened.ok)
            qFatal("cannot open the journal: %s", qPrintable(opened.reason));
        return std::make_unique<JournalWriter>(std::move(opened.value), Start, nullptr, period);
    }

private slots:
    void cleanup() { QFile::remove(path()); }

    // The writer is dropped without a clean end, as by a crash: everything appended is read back.
    void roundTripAfterUncleanEnd()
    {
        const auto run = sampleRun(5000);
        {
            // With an hour-long period no timed flush happens in the loop, so the test expects the
            // writer's destruction alone to put every record on disk.
            auto writer = openWriter(1h);
            for (const JournalRecord &r : run)
                writer->append(r);
        }
        JournalScan scan;
        const auto got = readAll(path(), &scan);
        QVERIFY(scan.valid);
        QCOMPARE(scan.summary.startLocalMs, Start);
        // Equal lengths mean the file ends with no partial or damaged record.
        QCOMPARE(scan.goodLength, scan.fileLength);
        QCOMPARE(got.size(), run.size());
        for (std::size_t i = 0; i < run.size(); ++i)
            compareRecords(got[i], run[i]);
    }

    // A killed program loses at most the last flush period: the records are on disk while the
    // writer still runs, without any stop or finish.
    void onDiskWithinTheFlushPeriod()
    {
        auto writer = openWriter();
        const auto run = sampleRun(30);
        for (const JournalRecord &r : run)
            writer->append(r);
        JournalScan scan;
        // Polls for up to 1000 ms, twice the default 500 ms period, without stopping the writer
        // first.
        QTRY_COMPARE_WITH_TIMEOUT(readAll(path(), &scan).size(), run.size(), 1000);
        writer->abandon();
    }

    // A seed may copy a whole run while sampling goes on: its thread gives way, and the records
    // appended meanwhile still follow it on disk.
    void seedCopiedAtALowerWeight()
    {
        // Nice 19 is the lowest priority, so a seed thread could not be lowered any further.
        if (threadNice() >= 19)
            QSKIP("the tests run at the lowest weight already");
        OpenedSink opened = openJournalFile(path(), JournalOpen::New);
        QVERIFY(opened.ok);
        const auto seed = sampleRun(40);
        // -100 lies outside the nice range of -20 to 19, so any other value shows that the seed
        // callback ran.
        std::atomic<int> seedNice = -100;
        auto writer = std::make_unique<JournalWriter>(std::move(opened.value), Start, nullptr, 10ms,
                                                      [&](const JournalWriter::RecordWriter &write, JournalSummary &) {
                                                          seedNice = threadNice();
                                                          return write(seed);
                                                      });
        const auto live = sampleRun(3);
        for (const JournalRecord &r : live)
            writer->append(r);
        writer->abandon();
        writer.reset(); // waits for the seed
        // The seed thread is expected at the test thread's nice plus 10, capped at 19. A test
        // thread at 0 expects 10; one at 15 expects 19.
        QCOMPARE(seedNice.load(), std::min(19, threadNice() + 10));
        JournalScan scan;
        const auto got = readAll(path(), &scan);
        // The seed's 40 records come before the 3 live ones, so the last record read back is the
        // last live one.
        QCOMPARE(got.size(), seed.size() + live.size());
        compareRecords(got.back(), live.back());
    }

    void finishRemovesTheJournal()
    {
        auto writer = openWriter();
        writer->append(sampleRun(1).front());
        writer->finish();
        QVERIFY(!QFile::exists(path()));
        // Destroying the writer after finish must not bring the file back.
        writer.reset();
        QVERIFY(!QFile::exists(path()));
    }

    // A full disk is reported once; appends neither block while the disk hangs nor reach it after.
    void fullDiskReportedOnceAndNeverBlocks()
    {
        auto disk = std::make_unique<FullDisk>();
        FullDisk &seen = *disk;
        std::atomic<int> reports{0};
        QString reported;
        // The error callback can run off the test thread, which is why reports is atomic. reported
        // is only read after QTRY has seen the report.
        JournalWriter writer(
            std::move(disk), Start,
            [&](const QString &e) {
                reported = e;
                ++reports;
            },
            10ms);

        const auto run = sampleRun(2000);
        writer.append(run.front());
        // The header has already been accepted, so this first record's write is the one FullDisk
        // holds.
        seen.waitUntilHeld();
        for (const JournalRecord &r : run) // the disk hangs: these must still return
            writer.append(r);
        QCOMPARE(reports.load(), 0);

        seen.release();
        QTRY_COMPARE(reports.load(), 1);
        QCOMPARE(reported, QStringLiteral("No space left on device"));
        // The count at the moment of failure. Five rounds of 2000 appends, each followed by 20 ms
        // (two 10 ms periods), must not raise it.
        const int writesAtFailure = seen.writes.load();
        for (int round = 0; round < 5; ++round) {
            for (const JournalRecord &r : run)
                writer.append(r);
            QTest::qWait(20);
        }
        QVERIFY(writer.failed());
        QCOMPARE(reports.load(), 1);
        QCOMPARE(seen.writes.load(), writesAtFailure);
    }

    void questionSaysHowMuchAndWhen()
    {
        JournalSummary summary;
        summary.startLocalMs = Start;
        summary.chartPoints = 1234567;
        summary.registerRows = 89;
        // The expected text shows Start as the start time and this value as the last-written time,
        // both in day.month.year hour:minute:second form.
        const QDateTime lastWritten(QDate(2026, 11, 30), QTime(2, 5, 7));
        QCOMPARE(journalQuestion(summary, lastWritten),
                 QStringLiteral("Poprzednia praca programu nie została zakończona poprawnie.\n"
                                "Zachował się zapis pomiarów rozpoczęty 30.11.2026 00:53:20, ostatnio uzupełniony "
                                "30.11.2026 02:05:07\n"
                                "(punkty wykresu: 1234567, wiersze tabeli rejestracji: 89).\n\n"
                                "Czy odtworzyć wykres i tabelę rejestracji?\n"
                                "Jeśli nie, zapis zostanie zachowany w osobnym pliku."));
    }

    void keptAsideUnderADatedName()
    {
        QStringList kept;
        // Both files are kept aside with the same start time. The second one gets a "-2" suffix
        // instead of overwriting the first, which still holds "0".
        for (int i = 0; i < 2; ++i) {
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::number(i));
            file.close();
            const OutcomeOf<QString> keptAside = keepAside(path(), Start);
            QVERIFY2(keptAside.ok, qPrintable(keptAside.reason));
            kept << keptAside.value;
            QVERIFY(!QFile::exists(path()));
        }
        QCOMPARE(kept, QStringList({m_dir.filePath(QStringLiteral("pomiary/journal-2026-11-30_00-53-20.kxj")),
                                    m_dir.filePath(QStringLiteral("pomiary/journal-2026-11-30_00-53-20-2.kxj"))}));
        QFile first(kept.first());
        QVERIFY(first.open(QIODevice::ReadOnly));
        QCOMPARE(first.readAll(), QByteArray("0"));
    }
};

QTEST_GUILESS_MAIN(TestJournalWriter)
#include "tst_journalwriter.moc"
