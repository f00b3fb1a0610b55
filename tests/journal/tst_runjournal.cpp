// The run's journal: recovery after an unclean end, its life while something is recorded, and
// what stops it.
#include "RunJournalFixture.h"

using T = JournalRecord::Type;

class TestRunJournal : public QObject, JournalFolder {
    Q_OBJECT

private slots:
    void cleanup() { empty(); }

    // A rebuild abandoned through its progress stops reading and leaves the file as it was.
    void rebuildStopsWhenAsked()
    {
        ChartData chart;
        RegisterStore store;
        {
            RunJournal journal(path());
            feed(journal, sampleRunWithoutClears(200000), chart, store); // more than one block
        }
        const qint64 length = QFileInfo(path()).size();
        RunJournal journal(path());
        QVERIFY(journal.leftOver());
        ChartData gotChart;
        RegisterStore gotStore;
        QList<qint64> reported;
        const JournalScan scan = journal.rebuild(gotChart, gotStore, [&](qint64 read, qint64 total) {
            reported << read;
            return total == length && reported.size() < 2;
        });
        QVERIFY(scan.stopped);
        QCOMPARE(reported.size(), 2);
        QVERIFY(reported[1] > reported[0]);
        const auto rebuilt = gotChart.longestSeries() + std::size_t(gotStore.size());
        QVERIFY(rebuilt > 0 && rebuilt < chart.longestSeries() + std::size_t(store.size()));
        QCOMPARE(QFileInfo(path()).size(), length);
    }

    // Dropped without a clean exit, as by a crash: the next start rebuilds the chart and the
    // register exactly, clears included, and its own records go on after the recovered ones.
    void recoveryRebuildsAndGoesOn()
    {
        ChartData chart;
        RegisterStore store;
        const auto run = sampleRun(500);
        {
            RunJournal journal(path());
            feed(journal, run, chart, store);
        }
        {
            RunJournal journal(path());
            const auto left = journal.leftOver();
            QVERIFY(left);
            QCOMPARE(left->chartPoints, quint64(chart.series(3).size()));
            QCOMPARE(left->registerRows, quint64(store.size()));
            ChartData gotChart;
            RegisterStore gotStore;
            journal.recover(gotChart, gotStore);
            compareCharts(gotChart, chart);
            compareStores(gotStore, store);
            feed(journal, sampleRun(30), chart, store);
        }
        RunJournal journal(path());
        QVERIFY(journal.leftOver());
        ChartData gotChart;
        RegisterStore gotStore;
        journal.recover(gotChart, gotStore);
        compareCharts(gotChart, chart);
        compareStores(gotStore, store);
    }

    // Notes and details are kept with the run: a recovery brings them back, and a journal begun
    // again for the side that stays keeps the chart's notes and the details as they are now.
    void notesAndDetailsGoWithTheRun()
    {
        const RunDetails before{QStringLiteral("Jan Nowak"), QStringLiteral("filar 3"), {}};
        const RunDetails after{QStringLiteral("Anna Wiśniewska"), QStringLiteral("filar 3"),
                               QStringLiteral("po zalaniu")};
        const ChartNote note{0, 0.5, QStringLiteral("zalanie fundamentu — 12 m³")};
        {
            RunJournal journal(path());
            journal.setDetails(before); // before anything is journaled: it waits for the first record
            ChartData chart;
            RegisterStore store;
            feed(journal, sampleRun(50), chart, store);
            journal.chartNote(note);
        }
        {
            RunJournal journal(path());
            QVERIFY(journal.leftOver());
            ChartData chart;
            RegisterStore store;
            const JournalScan scan = journal.rebuild(chart, store);
            QCOMPARE(scan.details, before);
            QVERIFY(chart.notes() == std::vector<ChartNote>{note});
            QVERIFY(store.size() > 0);
            QVERIFY(journal.goOnAfter(scan));
            journal.setDetails(after);
            const qsizetype keptBefore = kept().size();
            journal.registerCleared(); // unsaved: kept aside, the chart going on in a new journal
            QCOMPARE(kept().size(), keptBefore + 1);
        }
        RunJournal journal(path());
        QVERIFY(journal.leftOver());
        ChartData chart;
        RegisterStore store;
        const JournalScan scan = journal.rebuild(chart, store);
        QCOMPARE(scan.details, after);
        QCOMPARE(chart.details(), after); // for the files it is exported to
        QVERIFY(chart.notes() == std::vector<ChartNote>{note});
        QCOMPARE(store.size(), qint64(0));
        const std::optional<JournalScan> end = readJournalEnd(path());
        QVERIFY(end);
        QCOMPARE(end->details, after);
    }

    // A recovered journal ends like any other: at a clean exit, or when both sides are
    // emptied, even with nothing added since; and a clear is its first new record if it
    // comes first, so that the cleared side does not come back at the next recovery.
    void recoveredJournalEndsLikeAnyOther()
    {
        auto crashedRun = [this] {
            RunJournal journal(path());
            ChartData chart;
            RegisterStore store;
            feed(journal, sampleRun(9), chart, store); // chart points and two register rows
        };
        crashedRun();
        {
            RecoveredStart start(path());
            QVERIFY(start.recovered);
            start.journal.finish();
        }
        QVERIFY(!QFile::exists(path()));

        crashedRun();
        {
            RecoveredStart start(path());
            QVERIFY(start.recovered);
            start.journal.chartCleared();
            QVERIFY(QFile::exists(path()));
            start.journal.registerCleared();
        }
        QVERIFY(!QFile::exists(path()));

        crashedRun();
        {
            RecoveredStart start(path());
            QVERIFY(start.recovered);
            start.journal.chartCleared(); // the record button, the register keeping its rows
            ChartSample point;
            point.measTime = 7.25;
            start.journal.chartPoint(point);
        }
        RecoveredStart start(path());
        QVERIFY(start.recovered);
        QCOMPARE(start.chart.series(3).size(), std::size_t(1));
        QCOMPARE(start.chart.series(3).x(0), 7.25);
        QCOMPARE(start.store.size(), qint64(2));
    }

    // In a journal of the earlier format a damaged record ends what can be trusted, but sound
    // records may follow it: they are kept in a copy before the journal is cut back.
    void damageInsideKeptInACopy()
    {
        writeJournalFile(path(), recordsJournalBytes(1'796'000'000'000, sampleRunWithoutClears(10)));
        QFile file(path());
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray whole = file.readAll();
        const qint64 damagedAt = qint64(JournalFormat::HeaderSize + 3 * JournalFormat::RecordSize + 5);
        file.seek(damagedAt);
        file.write(QByteArray(1, char(whole[damagedAt] ^ 0x40)));
        file.close();

        RecoveredStart start(path());
        QVERIFY(start.recovered);
        QCOMPARE(start.chart.series(3).size() + std::size_t(start.store.size()), std::size_t(3));
        QCOMPARE(kept().size(), 1);
        QFile copy(kept().first());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.size(), qint64(whole.size()));
        QCOMPARE(QFileInfo(path()).size(), qint64(JournalFormat::HeaderSize + 3 * JournalFormat::RecordSize));
    }

    // In a journal of blocks a damaged block costs its own records: recovery rebuilds the rest,
    // says what was passed over, keeps no copy, and the run goes on in the same file.
    void damagedBlockPassedOver()
    {
        const auto run = sampleRunWithoutClears(90);
        const std::vector<std::vector<JournalRecord>> blocks{
            {run.begin(), run.begin() + 30}, {run.begin() + 30, run.begin() + 60}, {run.begin() + 60, run.end()}};
        QByteArray bytes = blocksJournalBytes(1'796'000'000'000, blocks);
        const qsizetype second = blocksJournalBytes(1'796'000'000'000, {blocks[0]}).size();
        bytes[second + 70] = char(bytes[second + 70] ^ 0x08);
        writeJournalFile(path(), bytes);

        RegisterStore want;
        for (const auto *block : {&blocks[0], &blocks[2]})
            for (const JournalRecord &r : *block)
                if (r.type == JournalRecord::Type::RegisterRow)
                    want.append(r.row);
        {
            RecoveredStart start(path());
            QVERIFY(start.recovered);
            compareStores(start.store, want);
            RegisterRow row;
            row.measTime = 99.5;
            start.journal.registerRow(row);
            want.append(row);
        }
        QVERIFY(kept().isEmpty());
        RunJournal again(path());
        ChartData chart;
        RegisterStore store;
        const JournalScan scan = again.rebuild(chart, store);
        compareStores(store, want);
        QCOMPARE(scan.damagedBlocks, 1);
        QVERIFY(journalDamageText(scan).contains(QStringLiteral("bloki: 1")));
    }

    // A record half written when the program died is cut off before new records follow it,
    // so that they are not hidden behind it at the next recovery.
    void tornTailCutBeforeGoingOn()
    {
        const auto run = sampleRun(20);
        {
            RunJournal journal(path());
            ChartData chart;
            RegisterStore store;
            feed(journal, run, chart, store);
        }
        QFile file(path());
        QVERIFY(file.resize(file.size() - 5));
        qint64 rows = 0;
        {
            RecoveredStart start(path());
            QVERIFY(start.recovered);
            rows = start.store.size();
            RegisterRow row;
            row.measTime = 99.5;
            start.journal.registerRow(row);
        }
        RecoveredStart again(path());
        QVERIFY(again.recovered);
        QCOMPARE(again.store.size(), rows + 1);
        QCOMPARE(again.store.at(rows).measTime, 99.5);
    }

    // No journal without something recorded; emptying both sides ends it, and the next
    // record begins a new one that holds nothing of the old.
    void journalLivesWhileSomethingIsRecorded()
    {
        RunJournal journal(path());
        journal.chartCleared();
        journal.registerCleared();
        QVERIFY(!QFile::exists(path()));

        ChartSample point;
        point.measTime = 1.5;
        journal.chartPoint(point);
        journal.registerRow(RegisterRow{});
        QVERIFY(QFile::exists(path()));
        journal.chartCleared();
        QVERIFY(QFile::exists(path())); // the register still holds its row
        journal.registerCleared();
        QVERIFY(!QFile::exists(path()));

        point.measTime = 2.5;
        journal.chartPoint(point);
        journal.finish();
        QVERIFY(!QFile::exists(path()));
        journal.chartPoint(point); // arriving while the program closes
        QVERIFY(!QFile::exists(path()));
    }

    void leftOverWithNothingToRebuild_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("keptAside");
        const auto header = JournalFormat::encodeHeader(1'796'000'000'000, JournalFormat::RecordsVersion);
        const QByteArray headerBytes(reinterpret_cast<const char *>(header.data()), qsizetype(header.size()));
        QByteArray allCleared = headerBytes;
        for (T type : {T::ChartPoint, T::RegisterRow, T::ChartClear, T::RegisterClear}) {
            const auto record = JournalFormat::encode(type == T::ChartPoint    ? JournalRecord::chartPoint({})
                                                      : type == T::RegisterRow ? JournalRecord::registerRow({})
                                                                               : JournalRecord::cleared(type));
            allCleared.append(reinterpret_cast<const char *>(record.data()), qsizetype(record.size()));
        }
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("torn header") << headerBytes.left(10) << false;
        QTest::newRow("short, not a journal") << QByteArray("notes") << true;
        QTest::newRow("header only") << headerBytes << false;
        QTest::newRow("everything cleared") << allCleared << false;
        QTest::newRow("not a journal") << QByteArray(100, 'x') << true;
    }
    // Nothing is asked; a file that is not a journal is not ours to delete.
    void leftOverWithNothingToRebuild()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, keptAside);
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        RunJournal journal(path());
        QVERIFY(!journal.leftOver());
        QVERIFY(files().isEmpty());
        QCOMPARE(kept().size(), keptAside ? 1 : 0);
        if (keptAside)
            QVERIFY(QFileInfo(kept().first()).fileName().startsWith(QStringLiteral("journal-")));
    }

    void refusedRecoveryKeepsTheRunAside()
    {
        {
            RunJournal journal(path());
            ChartData chart;
            RegisterStore store;
            feed(journal, sampleRun(10), chart, store);
        }
        const QByteArray before = [&] {
            QFile f(path());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        RunJournal journal(path());
        QVERIFY(journal.leftOver());
        const Outcome keptAside = journal.keepAside();
        QVERIFY2(keptAside.ok, qPrintable(keptAside.reason));
        journal.registerRow(RegisterRow{});
        QCOMPARE(files(), QStringList{QStringLiteral("journal.kxj")}); // the new run's journal
        QCOMPARE(kept().size(), 1);
        QFile old(kept().first());
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), before);
    }

    // A full disk stops journaling with one report; neither emptying both sides nor later
    // records start a journal that would fail again.
    void fullDiskReportedOnce()
    {
        int opened = 0;
        RunJournal journal(path(), [&](const QString &, JournalOpen) {
            ++opened;
            return OpenedSink::done(std::make_unique<FullDisk>());
        });
        QStringList reports;
        connect(
            &journal, &RunJournal::stopped, this, [&](const QString &r) { reports << r; }, Qt::QueuedConnection);
        ChartSample point;
        journal.chartPoint(point);
        QTRY_COMPARE(reports, QStringList{QStringLiteral("No space left on device")});
        journal.chartCleared();
        for (int i = 0; i < 10; ++i)
            journal.chartPoint(point);
        QTest::qWait(700);
        QCOMPARE(reports.size(), 1);
        QCOMPARE(opened, 1);
    }

    void folderThatCannotBeWrittenReportedOnce()
    {
        int opened = 0;
        RunJournal journal(path(), [&](const QString &, JournalOpen) {
            ++opened;
            return OpenedSink::failed(QStringLiteral("Permission denied"));
        });
        QStringList reports;
        connect(&journal, &RunJournal::stopped, this, [&](const QString &r) { reports << r; });
        for (int i = 0; i < 3; ++i)
            journal.registerRow(RegisterRow{});
        QCOMPARE(reports, QStringList{QStringLiteral("Permission denied")});
        QCOMPARE(opened, 1);
    }
};

QTEST_GUILESS_MAIN(TestRunJournal)
#include "tst_runjournal.moc"
