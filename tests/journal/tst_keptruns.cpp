/*
 * Tests how kept runs are cleaned up and listed. runsToRemove picks, from a list of KeptRunFile
 * values, which names to remove under an age limit. tidyKeptRuns does the same for a real folder
 * and returns the paths it removed. readKeptRuns scans a folder's files, reports progress through
 * a callback that can stop it, and returns a cancelled outcome when stopped. The table cases
 * measure age from the fixed Now. The on-disk cases use the current clock, because file times are
 * set relative to it.
 */
#include "JournalRecord.h"
#include "JournalRecovery.h"
#include "KeptRuns.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every age in the table cases is measured back from this moment, and housekeeping passes it as
// runsToRemove's now, so the results never depend on the wall clock.
const QDateTime Now(QDate(2026, 12, 11), QTime(12, 0));

// Kind sets the two flags that run() passes: Intact sets both, Damaged only the first, and Foreign
// neither.
enum class Kind { Intact, Damaged, Foreign };

// Size is in decimal gigabytes and age in hours before Now, so run("old", 31 * day, 1) is 744
// hours old and 1'000'000'000 bytes. shares names the runs this one begins with, as the cases use
// it.
KeptRunFile run(const QString &name, qint64 hoursOld, qint64 gigabytes, Kind kind = Kind::Intact,
                QStringList shares = {})
{
    return {name,
            gigabytes * 1'000'000'000,
            Now.addSecs(-hoursOld * 3600),
            kind != Kind::Foreign,
            kind == Kind::Intact,
            {},
            shares};
}

// Builds real journal bytes with the records-format encoder: a header, then `records` register
// rows whose measTime is the row's index.
QByteArray journalBytes(int records)
{
    const auto header = JournalFormat::encodeHeader(1'796'000'000'000, JournalFormat::RecordsVersion);
    QByteArray bytes(reinterpret_cast<const char *>(header.data()), qsizetype(header.size()));
    for (int i = 0; i < records; ++i) {
        RegisterRow row;
        row.measTime = i;
        const auto record = JournalFormat::encode(JournalRecord::registerRow(row));
        bytes.append(reinterpret_cast<const char *>(record.data()), qsizetype(record.size()));
    }
    return bytes;
}

} // namespace

class TestKeptRuns : public QObject {
    Q_OBJECT

private slots:
    void housekeeping_data()
    {
        QTest::addColumn<int>("maxAgeDays");
        QTest::addColumn<std::vector<KeptRunFile>>("files");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QStringList>("inUse"); // by the journal
        // run() takes hours, so multiplying by this turns days into hours.
        const int day = 24;
        QTest::newRow("no age limit set: nothing goes, however old or large")
            << 0 << std::vector{run("a", 400 * day, 50), run("b", 2, 1)} << QStringList{} << QStringList{};
        QTest::newRow("nothing older than the limit")
            << 30 << std::vector{run("a", 29 * day, 1), run("b", 2, 1)} << QStringList{} << QStringList{};
        // The expected list is oldest first, not in input order.
        QTest::newRow("older than the limit, oldest first")
            << 30 << std::vector{run("new", 3, 1), run("old", 31 * day, 1), run("older", 40 * day, 1)}
            << QStringList{"older", "old"} << QStringList{};
        // These files total 7 GB, over the 1 GB maxTotalBytes set below, yet all are younger than
        // 30 days, so none goes.
        QTest::newRow("over the size limit: nothing goes for size")
            << 30 << std::vector{run("a", 5 * day, 2), run("b", 4 * day, 2), run("c", 3 * day, 3)} << QStringList{}
            << QStringList{};
        // At 25 hours, "yesterday" is past a one-day limit, while "today" stays at 23 hours
        // despite its 9 GB.
        QTest::newRow("a limit under a day keeps the last 24 hours")
            << 1 << std::vector{run("today", 23, 9), run("yesterday", 25, 1)} << QStringList{"yesterday"}
            << QStringList{};
        QTest::newRow("unreadable files stay")
            << 30 << std::vector{run("foreign", 90 * day, 100, Kind::Foreign), run("run", 2 * day, 4)} << QStringList{}
            << QStringList{};
        QTest::newRow("damaged runs stay")
            << 30 << std::vector{run("torn", 90 * day, 100, Kind::Damaged), run("run", 2 * day, 4)} << QStringList{}
            << QStringList{};
        QTest::newRow("a run a staying run begins with stays")
            << 30 << std::vector{run("new", 3, 1, Kind::Intact, {"old"}), run("old", 40 * day, 1)} << QStringList{}
            << QStringList{};
        // c is 3 hours old and stays; it begins with b, and b begins with a, so the chain keeps
        // both old runs. lone has nothing depending on it and goes.
        QTest::newRow("however many runs apart")
            << 30
            << std::vector{run("c", 3, 1, Kind::Intact, {"b"}), run("b", 35 * day, 1, Kind::Intact, {"a"}),
                           run("a", 40 * day, 1), run("lone", 50 * day, 1)}
            << QStringList{"lone"} << QStringList{};
        // Neither run stays, so both go, with a listed first because it is older.
        QTest::newRow("runs that go together go")
            << 30 << std::vector{run("b", 35 * day, 1, Kind::Intact, {"a"}), run("a", 40 * day, 1)}
            << QStringList{"a", "b"} << QStringList{};
        // The journal begins with b, so b stays, and a stays because b begins with it.
        QTest::newRow("the journal's beginning stays")
            << 30 << std::vector{run("b", 35 * day, 1, Kind::Intact, {"a"}), run("a", 40 * day, 1)} << QStringList{}
            << QStringList{"b"};
    }
    // Only by the age limit the operator set, oldest first, never the last 24 hours nor a file
    // that is not an intact run, nor one a staying run or the journal begins with; a folder
    // over the size limit loses nothing.
    void housekeeping()
    {
        QFETCH(int, maxAgeDays);
        QFETCH(std::vector<KeptRunFile>, files);
        QFETCH(QStringList, removed);
        QFETCH(QStringList, inUse);
        KeptRunLimits limits;
        limits.maxAgeDays = maxAgeDays;
        // The size limit is kept small so that several cases exceed it, showing that size alone
        // removes nothing.
        limits.maxTotalBytes = 1'000'000'000;
        QCOMPARE(runsToRemove(files, limits, Now, inUse), removed);
    }

    // On disk: a run past its age goes; a foreign file, a damaged header, an empty file and a
    // journal with a damaged end stay, whatever their age and name, listed with the reason.
    void tidyingAndListingTheFolder()
    {
        QTemporaryDir dir;
        const QString folder = keptRunsFolder(journalPath(dir.path()));
        QVERIFY(QDir().mkpath(folder));
        // Modification times are set relative to the current clock, because tidyKeptRuns is given
        // currentDateTime below.
        const auto write = [&](const QString &name, const QByteArray &bytes, int daysOld) {
            QFile file(QDir(folder).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.flush();
            file.setFileTime(QDateTime::currentDateTime().addDays(-daysOld), QFileDevice::FileModificationTime);
        };
        QByteArray damagedHeader = journalBytes(3);
        // Flipping a bit in the header makes the file list as not being a journal, as the loop
        // below expects for the name containing "damaged".
        damagedHeader[6] = char(damagedHeader[6] ^ 1);
        write("journal-old.kxj", journalBytes(5), 45);
        // The 10 stray bytes after the records give this journal a damaged end, and its 2-day age
        // keeps it from the age limit.
        write("journal-recent.kxj", journalBytes(7) + QByteArray(10, 'x'), 2);
        QByteArray badLast = journalBytes(4);
        // Flipping the final byte spoils only the last record.
        badLast[badLast.size() - 1] = char(badLast[badLast.size() - 1] ^ 1);
        // Chopping 3 bytes leaves the last record half written.
        write("journal-torn.kxj", journalBytes(4).chopped(3), 50);
        write("journal-bad-last.kxj", badLast, 50);
        write("notes.txt", "notatki", 400);
        write("journal-damaged.kxj", damagedHeader, 60);
        write("empty.kxj", {}, 60);
        write("journal-copy.kxj.part", "x", 90);

        KeptRunLimits limits;
        limits.maxAgeDays = 30;
        const QStringList removed = tidyKeptRuns(folder, limits, QDateTime::currentDateTime());
        // Only journal-old, an intact run 45 days old, is removed; every other file is either too
        // recent or not an intact run.
        QCOMPARE(removed, QStringList{QDir(folder).filePath("journal-old.kxj")});
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
                 (QStringList{"empty.kxj", "journal-bad-last.kxj", "journal-copy.kxj.part", "journal-damaged.kxj",
                              "journal-recent.kxj", "journal-torn.kxj", "notes.txt"}));

        const OutcomeOf<std::vector<KeptRun>> runs = readKeptRuns(folder);
        QVERIFY(runs.ok);
        QCOMPARE(runs.value.size(), std::size_t(7));
        // Listing is newest first, and journal-recent has the latest modification time.
        QCOMPARE(QFileInfo(runs.value.front().file.path).fileName(), QStringLiteral("journal-recent.kxj")); // newest
        for (const KeptRun &run : runs.value) {
            const QString name = QFileInfo(run.file.path).fileName();
            // Files without the "journal-" prefix, the .part copy and the one with the damaged
            // header must all be reported as not journals, with the same reason.
            if (!name.startsWith(QStringLiteral("journal-")) || name.contains(QStringLiteral("copy")) ||
                name.contains(QStringLiteral("damaged"))) {
                QVERIFY2(!run.file.journal, qPrintable(name));
                QCOMPARE(run.file.reason, QStringLiteral("nie jest to zapis pomiarów"));
                continue;
            }
            QVERIFY2(run.file.journal && !run.file.intact, qPrintable(name)); // all torn or damaged at the end
            // A torn or damaged end means the readable part stops short of the file's length.
            QVERIFY(run.scan.goodLength < run.scan.fileLength);
        }
        // The readable part of journal-recent still counts its 7 rows despite the stray bytes
        // after them.
        QCOMPARE(runs.value.front().scan.summary.registerRows, quint64(7));
    }

    // Listing several runs, the progress only rises, and ends at the whole of them.
    void listingProgressRises()
    {
        QTemporaryDir dir;
        qint64 total = 0;
        // Two large files around a tiny one give several progress reports, and at least three are
        // required below.
        for (int records : {30000, 10, 50000}) {
            QFile file(dir.filePath(QStringLiteral("journal-%1.kxj").arg(records)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // total sums the bytes QFile::write returned, which is what the last report must
            // reach.
            total += file.write(journalBytes(records));
        }
        QList<qint64> seen;
        QVERIFY(readKeptRuns(dir.path(), [&](qint64 done, qint64 all) {
                    seen << done;
                    // Reading continues only while the reported overall total matches the bytes
                    // written; a wrong total stops it, and the ok check then fails.
                    return all == total;
                }).ok);
        QVERIFY(seen.size() >= 3);
        for (qsizetype i = 1; i < seen.size(); ++i)
            QVERIFY2(seen[i] >= seen[i - 1], qPrintable(QString("%1 after %2").arg(seen[i]).arg(seen[i - 1])));
        QCOMPARE(seen.last(), total);
    }

    // A reading stopped through its progress returns nothing rather than a part of the list.
    void listingStopped()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath("journal-a.kxj"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(journalBytes(10));
        file.close();
        // Returning false cancels at the first report. The plain second reading shows that a
        // cancelled listing leaves the folder readable.
        QVERIFY(readKeptRuns(dir.path(), [](qint64, qint64) { return false; }).cancelled);
        QVERIFY(readKeptRuns(dir.path()).ok);
    }
};

QTEST_GUILESS_MAIN(TestKeptRuns)
#include "tst_keptruns.moc"
